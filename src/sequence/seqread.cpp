#include "sequence/seqread.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos.h"

constexpr char KODNUK[23] = "$ACGTMRWSYKVHDBX.UN?--";
constexpr const char* mas_name_contexts[12] = {"PART", "STRAIN", "CLO", "LIN", "ORF", "DIR",
                                               "REV", "NOR", "GEN", "FIL", "BANK", nullptr};

namespace {

// The one line buffer of the three passes over the file.
char stroka_seqinp[SEQINP_LINE_LIMIT];

// What the line tests ask of a byte, one table look-up per byte.
enum : u8 {
    CH_SEQ = 1,      // one of the 22 characters of KODNUK
    CH_ATGCU = 2,    // A, C, G, T or U
    CH_DIGIT = 4,    // 0 to 9
    CH_LETTER = 8,   // A to Z
    CH_END = 16,     // ends a scan: NUL, tab, line feed
    CH_BLANK = 32,   // the blank
};

constexpr std::array<u8, 256> make_char_classes() {
    std::array<u8, 256> t{};
    for (int k = 0; k < 22; ++k) t[static_cast<unsigned char>(KODNUK[k])] |= CH_SEQ;
    for (unsigned char c : {'A', 'C', 'G', 'T', 'U'}) t[c] |= CH_ATGCU;
    for (int c = '0'; c <= '9'; ++c) t[c] |= CH_DIGIT;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] |= CH_LETTER;
    for (unsigned char c : {'\0', '\t', '\n'}) t[c] |= CH_END;
    t[' '] |= CH_BLANK;
    return t;
}
constexpr std::array<u8, 256> char_classes = make_char_classes();

// Length of each context word, and the words that begin with each byte
// (bit w for word w).
constexpr std::array<size_t, 11> context_lengths = [] {
    std::array<size_t, 11> n{};
    for (int w = 0; mas_name_contexts[w]; ++w)
        while (mas_name_contexts[w][n[w]]) ++n[w];
    return n;
}();
// The first two letters of the context words (each has at least two):
// a line with none of these pairs holds no context word.
constexpr int pair_index(char a, char b) {
    return (static_cast<unsigned char>(a) << 8) | static_cast<unsigned char>(b);
}
constexpr std::array<unsigned long long, 1024> word_pairs = [] {
    std::array<unsigned long long, 1024> t{};
    for (int w = 0; mas_name_contexts[w]; ++w) {
        const int k = pair_index(mas_name_contexts[w][0], mas_name_contexts[w][1]);
        t[k >> 6] |= 1ull << (k & 63);
    }
    return t;
}();
inline bool starts_word_pair(char a, char b) {
    const int k = pair_index(a, b);
    return (word_pairs[k >> 6] >> (k & 63)) & 1;
}
constexpr std::array<u16, 256> words_from = [] {
    std::array<u16, 256> t{};
    for (int w = 0; mas_name_contexts[w]; ++w)
        t[static_cast<unsigned char>(mas_name_contexts[w][0])] |= static_cast<u16>(1u << w);
    return t;
}();

inline u8 class_of_char(unsigned char c) { return char_classes[c]; }

static_assert(mas_name_contexts[context_lengths.size()] == nullptr && [] {
    for (size_t n : context_lengths)
        if (n < 2) return false;
    return true;
}());

// Upper case for a-z only, then the two cleaning steps (del_contr_seqinp,
// compress), in one walk: every byte below 32 or above 126 is a blank.
void clean_line(char* line) {
    const unsigned char* from = reinterpret_cast<const unsigned char*>(line);
    char* to = line;
    bool blank = false;  // a blank run waits for the next other byte
    for (; *from; ++from) {
        unsigned char c = *from;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c < 32 || c > 126 || c == ' ') {
            blank = to != line;  // leading blanks go
            continue;
        }
        if (blank) *to++ = ' ';
        blank = false;
        *to++ = static_cast<char>(c);
    }
    *to = '\0';
}

// Line class by the first rule that applies.
u8 class_of(const u8* rec) {
    if (rec[SEQINP_HEADER]) return rec[SEQINP_CONTEXT] ? SEQINP_NAME : SEQINP_TEXT;
    if (!rec[SEQINP_LETTERS]) return SEQINP_TEXT;
    if (rec[SEQINP_CONTEXT]) return SEQINP_NAME;
    if (!rec[SEQINP_NONSEQ]) return SEQINP_SEQUENCE;
    if (rec[SEQINP_ATGCU_PART] > 80) return SEQINP_SEQUENCE;
    if (rec[SEQINP_NONSEQ_PART] >= 20) return SEQINP_TEXT;
    return SEQINP_SEQUENCE;
}

// The start of the file: as much as its first 499 reads can take. Each
// pass goes over these bytes instead of the file.
std::string read_head(std::FILE* f) {
    constexpr size_t limit = size_t(SEQINP_MAX_LINES) * (SEQINP_LINE_LIMIT - 1);
    std::string head;
    size_t have = 0;
    for (size_t piece = 16384; have < limit; piece *= 2) {
        head.resize(std::min(limit, have + piece));
        const size_t want = head.size() - have;
        const size_t got = std::fread(head.data() + have, 1, want, f);
        have += got;
        if (got < want) break;
    }
    head.resize(have);
    return head;
}

// The next read of a pass, as fgets would make it from the file: at most
// 199 characters, through the line feed (a longer line gives several
// reads). False at the end of the bytes.
bool read_piece(const std::string& head, size_t* at) {
    if (*at >= head.size()) return false;
    const size_t room = std::min(head.size() - *at, size_t(SEQINP_LINE_LIMIT - 1));
    const char* from = head.data() + *at;
    const void* feed = std::memchr(from, '\n', room);
    const size_t n = feed ? static_cast<const char*>(feed) - from + 1 : room;
    std::memcpy(stroka_seqinp, from, n);
    stroka_seqinp[n] = '\0';
    *at += n;
    return true;
}

// Whether the file goes back to its start, as a pass over it again needs
// (one that cannot gives no sequence).
bool restart(std::FILE* f) {
    std::clearerr(f);
    return std::fseek(f, 0, SEEK_SET) == 0;
}

// An EMBL line code at the start of a raw line: two letters, then a blank
// or the line end.
bool starts_with_code(const char* line, const char* code) {
    return line[0] == code[0] && line[1] == code[1] && (line[2] == ' ' || line[2] == '\n' || line[2] == '\0');
}

int share_percent(int part, int whole) {
    return whole == 0 ? 0 : static_cast<int>(part * 100.0 / whole);
}

// Every context word holds a letter other than A C G T U, so a line
// without such a letter holds none.
static_assert([] {
    for (int w = 0; mas_name_contexts[w]; ++w) {
        bool other = false;
        for (const char* c = mas_name_contexts[w]; *c; ++c)
            other |= !(char_classes[static_cast<unsigned char>(*c)] & CH_ATGCU);
        if (!other) return false;
    }
    return true;
}());

// The measures of a cleaned line into its record, as the TEST_ functions
// give them, in one walk over it.
void measure_line(const char* line, u8* rec) {
    int bases = 0, counted = 0, inside = 0, nonblank = 0;
    bool letter = false, other_letter = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(line);; ++p) {
        const u8 k = class_of_char(*p);
        if (k & CH_END) break;
        if (k & CH_BLANK) continue;
        ++nonblank;
        if (k & CH_SEQ) ++inside;
        if (k & CH_LETTER) {
            letter = true;
            if (!(k & CH_ATGCU)) other_letter = true;
        }
        if (k & CH_DIGIT) continue;
        ++counted;
        if (k & CH_ATGCU) ++bases;
    }
    rec[SEQINP_LETTERS] = letter ? 1 : 0;
    rec[SEQINP_NONSEQ] = inside < nonblank ? 1 : 0;
    rec[SEQINP_CONTEXT] = other_letter ? static_cast<u8>(TEST_CONTEXTS(line)) : 0;
    rec[SEQINP_ATGCU_PART] = static_cast<u8>(share_percent(bases, counted));
    rec[SEQINP_NONSEQ_PART] = static_cast<u8>(share_percent(inside, nonblank));
}

}  // namespace

int PRESENT_IN_SEQ_BYTES(int c) {
    return (class_of_char(static_cast<unsigned char>(c)) & CH_SEQ) ? 1 : 0;
}

int TEST_LETTERS(const char* string) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(string);; ++p) {
        const u8 k = class_of_char(*p);
        if (k & CH_END) return 0;
        if (k & CH_LETTER) return 1;
    }
}

int TEST_NONSEQ_BYTES(const char* string) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(string);; ++p) {
        const u8 k = class_of_char(*p);
        if (k & CH_END) return 0;
        if (!(k & (CH_BLANK | CH_SEQ))) return 1;
    }
}

int TEST_CONTEXTS(const char* string) {
    size_t len = 0;
    while (!(class_of_char(static_cast<unsigned char>(string[len])) & CH_END)) ++len;
    for (size_t i = 0; i + 1 < len; ++i) {
        if (!starts_word_pair(string[i], string[i + 1])) continue;
        for (unsigned words = words_from[static_cast<unsigned char>(string[i])]; words; words &= words - 1) {
            const int w = __builtin_ctz(words);
            const char* word = mas_name_contexts[w];
            const size_t wlen = context_lengths[w];
            if (i + wlen > len) continue;
            size_t k = 1;
            while (k < wlen && string[i + k] == word[k]) ++k;
            if (k == wlen) return 1;
        }
    }
    return 0;
}

// Digits do not count among the characters here, so that the numbers of
// flat-file lines do not push a short last sequence line below the share.
int TEST_ATGCU_PART(const char* string) {
    int bases = 0, counted = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(string);; ++p) {
        const u8 k = class_of_char(*p);
        if (k & CH_END) break;
        if (k & (CH_BLANK | CH_DIGIT)) continue;
        ++counted;
        if (k & CH_ATGCU) ++bases;
    }
    return share_percent(bases, counted);
}

int TEST_NONSEQ_BYTES_PART(const char* string) {
    int inside = 0, counted = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(string);; ++p) {
        const u8 k = class_of_char(*p);
        if (k & CH_END) break;
        if (k & CH_BLANK) continue;
        ++counted;
        if (k & CH_SEQ) ++inside;
    }
    return share_percent(inside, counted);
}

void del_contr_seqinp(char* string) {
    for (unsigned char* p = reinterpret_cast<unsigned char*>(string); *p; ++p)
        if (*p < 32 || *p > 126) *p = ' ';
}

void compress(char* string) {
    const char* from = string;
    while (*from == ' ') ++from;
    char* to = string;
    while (*from) {
        if (*from == ' ') {
            while (*from == ' ') ++from;
            if (!*from) break;  // trailing blanks go
            *to++ = ' ';
        }
        *to++ = *from++;
    }
    *to = '\0';
}

int READ_ONE_NUCL_SEQ(const char* filename, char* seqname, char* seq, int maxlength,
                      u8* mas_seqinp) {
    std::FILE* f = dos::fopen(filename, "r");
    if (!f) return 0;

    const std::string head = read_head(f);
    size_t at = 0;
    int nlines = 0;
    while (nlines < SEQINP_MAX_LINES && read_piece(head, &at)) ++nlines;

    // Measuring pass.
    bool ok = restart(f);
    std::fclose(f);
    at = 0;
    std::string cleaned;
    cleaned.reserve(head.size() + size_t(nlines));
    size_t line_at[SEQINP_MAX_LINES];
    bool in_embl_header = false;  // between an ID line and its SQ line
    for (int i = 0; i < nlines; ++i) {
        u8* rec = mas_seqinp + SEQINP_RECORD * i;
        std::memset(rec, 0, SEQINP_RECORD);
        if (!ok || !read_piece(head, &at)) {
            ok = false;
            continue;
        }
        if (starts_with_code(stroka_seqinp, "ID")) in_embl_header = true;
        const bool header = in_embl_header;
        if (starts_with_code(stroka_seqinp, "SQ") || std::strncmp(stroka_seqinp, "//", 2) == 0)
            in_embl_header = false;
        const bool blank = stroka_seqinp[0] == '\n' || stroka_seqinp[0] == '\0';
        // The extracting pass takes the lines as cleaned here.
        clean_line(stroka_seqinp);
        line_at[i] = cleaned.size();
        cleaned.append(stroka_seqinp, std::strlen(stroka_seqinp) + 1);
        if (blank) continue;
        rec[SEQINP_HEADER] = header ? 1 : 0;
        measure_line(stroka_seqinp, rec);
    }

    // Classing, and trimming after the last sequence line.
    int kept = 0;
    for (int i = 0; i < nlines; ++i) {
        u8* rec = mas_seqinp + SEQINP_RECORD * i;
        rec[SEQINP_CLASS] = class_of(rec);
        if (rec[SEQINP_CLASS] == SEQINP_SEQUENCE) kept = i + 1;
    }
    nlines = kept;

    // One name line per run of lines that are not sequence lines: the last
    // candidate name line of the run, else its last line.
    for (int start = 0; start < nlines;) {
        if (mas_seqinp[SEQINP_RECORD * start + SEQINP_CLASS] == SEQINP_SEQUENCE) {
            ++start;
            continue;
        }
        int end = start;
        int name = -1;
        while (end < nlines && mas_seqinp[SEQINP_RECORD * end + SEQINP_CLASS] != SEQINP_SEQUENCE) {
            if (mas_seqinp[SEQINP_RECORD * end + SEQINP_CLASS] == SEQINP_NAME) name = end;
            ++end;
        }
        if (name < 0) name = end - 1;
        for (int i = start; i < end; ++i)
            mas_seqinp[SEQINP_RECORD * i + SEQINP_CLASS] = i == name ? SEQINP_NAME : SEQINP_TEXT;
        start = end;
    }

    // Extracting pass.
    int stored = 0;
    bool name_taken = false;
    for (int i = 0; ok && i < nlines; ++i) {
        const char* line = cleaned.data() + line_at[i];
        u8 cls = mas_seqinp[SEQINP_RECORD * i + SEQINP_CLASS];
        if (cls == SEQINP_NAME) {
            if (stored > 0 || name_taken) break;
            std::strcpy(seqname, line);
            name_taken = true;
        } else if (cls == SEQINP_SEQUENCE) {
            for (const char* p = line; *p && stored < maxlength - 1; ++p)
                if (class_of_char(static_cast<unsigned char>(*p)) & CH_SEQ) seq[stored++] = *p;
        }
    }
    if (maxlength > 0) seq[stored] = '\0';
    return stored;
}
