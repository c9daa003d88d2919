// Text records: compressed texts with the group's word dictionary and word
// references into the word file, plain texts, and small string helpers.
#include <cstring>
#include "bank/bank.h"
#include "bank/bankio.h"

// Turns 8-byte records into C strings that are cut to the caller's buffer. decode_text reads the
// records through MAS_S, expands dictionary codes with unpack, and for an escape sets
// shift_undergr and vbn before call_undergr fetches the word from slot 5. These variables and the
// word buffers are shared by all calls, so decoding is not reentrant, and the slots a function
// reads must be open beforehand. The last functions clean and compare strings without touching the
// bank.
i32 shift_undergr;
unp_packed_unergr vbn;

namespace {

// One less than the size of MAS_II, which leaves room for the closing NUL.
constexpr int kMaxWord = 1999;
constexpr long long kMaxRecord = 0x7FFFFFFF;

// Word fetched from the word file; bytes or 16-bit words.
union unp_packed_common {
    u8 MAS_II[2000];
    u16 MAS_I[1000];
};
unp_packed_common vbb;
// Overwritten by the next unpack call that returns a single byte, so its result must be used at
// once.
char reserve_string[2];

// The caller's buffer, filled up to its capacity (NUL included).
struct TextOut {
    char* sss;
    int capacity;
    int length = 0;

    // One byte stays reserved for the NUL; a capacity of 1 is full from the start.
    bool full() const { return length >= capacity - 1; }
    void append(const char* s) {
        while (*s && !full()) sss[length++] = *s++;
        sss[length] = '\0';
    }
};

int read_slot(int slot, long long rec, u8* buf) {
    // Callers count records in 64 bits, so stepping past the last i32 number ends here instead of
    // overflowing.
    if (rec < 1 || rec > kMaxRecord) return 0;
    return read_record(slot, buf, 8, static_cast<i32>(rec));
}

// Decodes the compressed text at record `rec` of `slot`. Escapes 0xFF (base
// 0) and, when allowed, 0xFE (base 64000) start a word reference of two
// number bytes, high byte first. True when the count ran out or the
// caller's buffer is full; false when a read ended the text early.
bool decode_text(int slot, long long rec, const char* const* dic, bool base_64000, TextOut* out) {
    if (!read_slot(slot, rec++, MAS_S)) return false;
    // The low byte comes first. N counts stored code bytes, not letters produced: with N = 10, six
    // follow in this record and four come from the next.
    unsigned N = MAS_S[0] | MAS_S[1] << 8;
    int pos = 2;
    enum { Plain, HighNext, LowNext } state = Plain;
    u8 high = 0;
    while (N > 0) {
        if (out->full()) return true;
        if (pos == 8) {
            if (!read_slot(slot, rec++, MAS_S)) return false;
            pos = 0;
        }
        const u8 c = MAS_S[pos++];
        --N;
        switch (state) {
        case HighNext:
            high = c;
            state = LowNext;
            break;
        case LowNext:
            // After 0xFE, the bytes 0x01 0x02 give 258, and call_undergr reads the word at record
            // 64000 + 258 = 64258.
            vbn.in = static_cast<u16>(high << 8 | c);
            call_undergr(reinterpret_cast<char*>(vbb.MAS_II));
            out->append(reinterpret_cast<const char*>(vbb.MAS_II));
            state = Plain;
            break;
        case Plain:
            // Without base_64000, 0xFE goes on to unpack, which returns it as a plain byte because
            // it lies above 253.
            if (c == 0xFF || (c == 0xFE && base_64000)) {
                shift_undergr = c == 0xFF ? 0 : 64000;
                state = HighNext;
            } else {
                out->append(unpack(c, dic));
            }
            break;
        }
    }
    return true;
}

const char* const* group_dictionary(int NOMINF) {
    return (NOMINF >= 0 && NOMINF < 42) ? common_genbank_dic[NOMINF] : nullptr;
}

}  // namespace

const char* unpack(u8 c, const char* const* dic) {
    if (c >= 97 && c <= 253 && dic) {
        const int k = c - 97;
        // The list's length is unknown, so it is walked; indexing directly could run past the
        // nullptr.
        int i = 0;
        while (dic[i] && i < k) ++i;
        if (dic[i]) return dic[i];
    }
    reserve_string[0] = static_cast<char>(c);
    reserve_string[1] = '\0';
    return reserve_string;
}

// The buffer must hold 2000 bytes. Record 1 of slot 5 gives the bound for ADR, and a word without
// a 0 byte is cut at 1999.
void read_adr_undergr(char* sss, i32 ADR) {
    sss[0] = '\0';
    if (ADR < 2 || ADR >= read_long(5, 1)) return;
    int length = 0;
    u8 piece[8];
    for (long long rec = ADR; length < kMaxWord; ++rec) {
        if (!read_slot(5, rec, piece)) break;
        for (int k = 0; k < 8 && length < kMaxWord; ++k) {
            if (piece[k] == 0) {
                sss[length] = '\0';
                return;
            }
            sss[length++] = static_cast<char>(piece[k]);
        }
    }
    sss[length] = '\0';
}

// Goes through one more step than call_undergr: slot 4 turns the word number into its record in
// slot 5.
void read_nom_undergr(char* sss, i32 NOM) {
    sss[0] = '\0';
    if (NOM < 2 || NOM >= read_long(4, 1)) return;
    u8 b[4];
    if (!lrdr4(b, 4, NOM)) return;
    read_adr_undergr(sss, get_i32(b));
}

void call_undergr(char* sss) { read_adr_undergr(sss, shift_undergr + vbn.in); }

void LRZAPADR(int NOMINF, char* sss, i32 ADR0, int capacity) {
    if (capacity < 1) return;
    TextOut out{sss, capacity};
    sss[0] = '\0';
    if (ADR0 < 2 || ADR0 >= read_long(3, 1)) return;
    // Groups from 100 up are stored as plain text, without a count, dictionary or escapes.
    if (NOMINF < 100) {
        decode_text(3, ADR0, group_dictionary(NOMINF), true, &out);
        return;
    }
    // Plain text: bytes up to the first 0.
    u8 piece[8];
    for (long long rec = ADR0; !out.full(); ++rec) {
        if (!read_slot(3, rec, piece)) return;
        for (int k = 0; k < 8; ++k) {
            if (piece[k] == 0 || out.full()) return;
            const char one[2] = {static_cast<char>(piece[k]), '\0'};
            out.append(one);
        }
    }
}

void LRZAPNOM(int NOMINF, char* sss, i32 NZAP, i32* ADR0, int capacity) {
    if (capacity >= 1) sss[0] = '\0';
    const i32 header = read_long(2, 1);
    // An out-of-range position yields an empty text and the header value as its address.
    if (NZAP < 2 || NZAP >= header) {
        *ADR0 = header;
        return;
    }
    *ADR0 = read_long(2, NZAP);
    LRZAPADR(NOMINF, sss, *ADR0, capacity);
}

int LRZAP1_9(i32 NBEL, char* sss, int NOMINF, int capacity) {
    if (capacity < 1) return 0;
    sss[0] = '\0';
    if (NOMINF < 1 || NOMINF > 9) return 0;
    if (NBEL < 2 || NBEL >= read_long(1, 1)) return 0;
    const i32 A = read_long(1, NBEL);
    if (A < 2 || A >= read_long(2, 1)) return 0;
    TextOut out{sss, capacity};
    // A text cut by a full buffer still returns 1; a failed read returns 0 but leaves the part
    // decoded so far in sss.
    return decode_text(2, A, group_dictionary(NOMINF), false, &out) ? 1 : 0;
}

int STRCMP(const char* mas1, const char* mas2) {
    // Bytes compare unsigned, so 200 sorts after 'Z'. The binary search in namesearch.cpp depends
    // on this order.
    const auto* a = reinterpret_cast<const u8*>(mas1);
    const auto* b = reinterpret_cast<const u8*>(mas2);
    while (*a && *a == *b) ++a, ++b;
    if (*a == *b) return 0;
    return *a > *b ? 1 : -1;
}

void delete_control(char* string) {
    for (auto* p = reinterpret_cast<u8*>(string); *p; ++p)
        if (*p < 32 || *p > 126) *p = ' ';
}

// Underscores become blanks first, so those at the ends are trimmed too: "_AB_C;_" gives "AB C".
// The result may point past P, into the same buffer.
char* sokrati(char* P) {
    for (char* p = P; *p; ++p)
        if (*p == '_') *p = ' ';
    for (std::size_t n = std::strlen(P); n > 0 && (P[n - 1] == ';' || P[n - 1] == ' '); --n)
        P[n - 1] = '\0';
    while (*P == ' ') ++P;
    return P;
}

char* fgetss(char* mas, int n, std::FILE* FD) {
    if (n < 1 || !std::fgets(mas, n, FD)) return nullptr;
    std::size_t len = std::strlen(mas);
    while (len > 0) {
        const auto c = static_cast<u8>(mas[len - 1]);
        // Also strips the newline. A blank line gives an empty string, so nullptr still means that
        // nothing was read.
        if (c >= 32 && c != ' ' && c != ';') break;
        mas[--len] = '\0';
    }
    return mas;
}
