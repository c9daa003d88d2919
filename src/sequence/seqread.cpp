#include "sequence/seqread.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/dos.h"

constexpr char KODNUK[23] = "$ACGTMRWSYKVHDBX.UN?--";
constexpr const char* mas_name_contexts[12] = {"PART", "STRAIN", "CLO", "LIN", "ORF", "DIR",
                                               "REV", "NOR", "GEN", "FIL", "BANK", nullptr};

namespace {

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

// A byte as the cleaning leaves it: upper case for a-z only; every byte
// below 32 or above 126 is a blank.
constexpr unsigned char cleaned_char(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
    return c < 32 || c > 126 ? ' ' : c;
}

// The two cleaning steps (del_contr_seqinp, compress) and the upper case,
// in one walk over `n` bytes without a NUL, into `to` (n + 1 bytes).
void clean_line(const char* from, size_t n, char* to) {
    char* const start = to;
    bool blank = false;  // a blank run waits for the next other byte
    for (size_t i = 0; i < n; ++i) {
        const char c = static_cast<char>(cleaned_char(static_cast<unsigned char>(from[i])));
        if (c == ' ') {
            blank = to != start;  // leading blanks go
            continue;
        }
        if (blank) *to++ = ' ';
        blank = false;
        *to++ = c;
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
// pass goes over these bytes instead of the file. The buffer grows as the
// file goes on, so that a short file touches little fresh memory.
struct Head {
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
};
Head read_head(std::FILE* f) {
    constexpr size_t limit = size_t(SEQINP_MAX_LINES) * (SEQINP_LINE_LIMIT - 1);
    Head head;
    for (size_t room = 0, piece = 16384; head.size == room && room < limit; piece *= 2) {
        room = std::min(limit, room + piece);
        auto bytes = std::make_unique_for_overwrite<char[]>(room);
        if (head.size) std::memcpy(bytes.get(), head.bytes.get(), head.size);
        head.bytes = std::move(bytes);
        head.size += std::fread(head.bytes.get() + head.size, 1, room - head.size, f);
    }
    return head;
}

// A read of a pass, as fgets would make it from the file: at most 199
// characters, through the line feed (a longer line gives several reads).
// The line tests see it up to its first NUL.
struct Piece {
    u8 size;       // bytes read
    u8 length;     // bytes before the first NUL
    u8 seq_bytes;  // of them, bytes that give a sequence letter
};
Piece piece_at(const char* from, size_t left) {
    const size_t room = std::min(left, size_t(SEQINP_LINE_LIMIT - 1));
    const void* feed = std::memchr(from, '\n', room);
    const size_t n = feed ? static_cast<const char*>(feed) - from + 1 : room;
    return {static_cast<u8>(n), static_cast<u8>(strnlen(from, n)), 0};
}

// Whether the file goes back to its start, as a pass over it again needs
// (one that cannot gives no sequence).
bool restart(std::FILE* f) {
    std::clearerr(f);
    return std::fseek(f, 0, SEEK_SET) == 0;
}

// An EMBL line code at the start of a raw line of `n` bytes without a NUL:
// two letters, then a blank or the line end.
bool starts_with_code(const char* line, size_t n, const char* code) {
    return n >= 2 && line[0] == code[0] && line[1] == code[1] && (n == 2 || line[2] == ' ' || line[2] == '\n');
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

// What a raw byte adds to the counts of the line tests, as the byte the
// cleaning leaves, one counter a byte (a read has at most 199 bytes):
// non-blanks, of them inside KODNUK, non-digits, A C G T U, letters, and
// letters other than A C G T U.
enum { N_NONBLANK = 0, N_INSIDE = 8, N_COUNTED = 16, N_BASES = 24, N_LETTERS = 32, N_OTHER = 40 };
constexpr std::array<u64, 256> line_counts = [] {
    std::array<u64, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const unsigned char clean = cleaned_char(static_cast<unsigned char>(c));
        if (clean == ' ') continue;
        const u8 k = char_classes[clean];
        auto bit = [](bool on, int at) { return u64(on ? 1 : 0) << at; };
        t[c] = bit(true, N_NONBLANK) | bit(k & CH_SEQ, N_INSIDE) | bit(!(k & CH_DIGIT), N_COUNTED) |
               bit(k & CH_ATGCU, N_BASES) | bit(k & CH_LETTER, N_LETTERS) |
               bit((k & CH_LETTER) && !(k & CH_ATGCU), N_OTHER);
    }
    return t;
}();

// The measures of a raw line of `n` bytes without a NUL into its record,
// as the TEST_ functions give them on the cleaned line. Returns the number
// of bytes that give a sequence letter.
int measure_line(const char* line, size_t n, u8* rec) {
    u64 sums = 0;
    for (size_t i = 0; i < n; ++i) sums += line_counts[static_cast<unsigned char>(line[i])];
    auto count = [sums](int at) { return static_cast<int>((sums >> at) & 0xFF); };
    const int nonblank = count(N_NONBLANK), inside = count(N_INSIDE);
    rec[SEQINP_LETTERS] = count(N_LETTERS) > 0 ? 1 : 0;
    rec[SEQINP_NONSEQ] = inside < nonblank ? 1 : 0;
    if (count(N_OTHER) > 0) {
        char cleaned[SEQINP_LINE_LIMIT];
        clean_line(line, n, cleaned);
        rec[SEQINP_CONTEXT] = static_cast<u8>(TEST_CONTEXTS(cleaned));
    }
    rec[SEQINP_ATGCU_PART] = static_cast<u8>(share_percent(count(N_BASES), count(N_COUNTED)));
    rec[SEQINP_NONSEQ_PART] = static_cast<u8>(share_percent(inside, nonblank));
    return inside;
}

// The sequence letter a raw byte gives, 0 for none.
constexpr std::array<char, 256> seq_letters = [] {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const unsigned char clean = cleaned_char(static_cast<unsigned char>(c));
        if (char_classes[clean] & CH_SEQ) t[c] = static_cast<char>(clean);
    }
    return t;
}();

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
    const Head head = read_head(f);
    const bool ok = restart(f);
    std::fclose(f);

    // Measuring and classing pass.
    Piece pieces[SEQINP_MAX_LINES];
    int nlines = 0;
    int kept = 0;  // lines through the last sequence line
    bool in_embl_header = false;  // between an ID line and its SQ line
    for (size_t at = 0; nlines < SEQINP_MAX_LINES && at < head.size; ++nlines) {
        const char* line = head.bytes.get() + at;
        Piece& piece = pieces[nlines];
        piece = piece_at(line, head.size - at);
        at += piece.size;
        u8 rec[SEQINP_RECORD] = {};
        if (ok) {
            if (starts_with_code(line, piece.length, "ID")) in_embl_header = true;
            const bool header = in_embl_header;
            const bool entry_line = piece.length >= 2 && line[0] == '/' && line[1] == '/';
            if (starts_with_code(line, piece.length, "SQ") || entry_line) in_embl_header = false;
            if (piece.length > 0 && line[0] != '\n') {
                rec[SEQINP_HEADER] = header ? 1 : 0;
                piece.seq_bytes = static_cast<u8>(measure_line(line, piece.length, rec));
            }
        }
        rec[SEQINP_CLASS] = class_of(rec);
        if (rec[SEQINP_CLASS] == SEQINP_SEQUENCE) kept = nlines + 1;
        std::memcpy(mas_seqinp + SEQINP_RECORD * nlines, rec, SEQINP_RECORD);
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

    // Extracting pass: the cleaning keeps a line's letters in order, so they
    // come straight from its raw bytes.
    int stored = 0;
    bool name_taken = false;
    const char* line = head.bytes.get();
    for (int i = 0; ok && i < nlines; line += pieces[i++].size) {
        const size_t n = pieces[i].length;
        const u8 cls = mas_seqinp[SEQINP_RECORD * i + SEQINP_CLASS];
        if (cls == SEQINP_NAME) {
            if (stored > 0 || name_taken) break;
            clean_line(line, n, seqname);
            name_taken = true;
        } else if (cls == SEQINP_SEQUENCE) {
            const int letters = pieces[i].seq_bytes;
            if (letters + (line[n - 1] == '\n') == int(n) && stored + letters < maxlength) {
                // Every byte but a last line feed is a letter, and all fit.
                for (int k = 0; k < letters; ++k)
                    seq[stored + k] = seq_letters[static_cast<unsigned char>(line[k])];
                stored += letters;
                continue;
            }
            // Each byte is written where the next letter goes and kept if it is one.
            for (size_t k = 0; k < n && stored < maxlength - 1; ++k) {
                const char letter = seq_letters[static_cast<unsigned char>(line[k])];
                seq[stored] = letter;
                stored += letter != 0;
            }
        }
    }
    if (maxlength > 0) seq[stored] = '\0';
    return stored;
}
