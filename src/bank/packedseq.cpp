// Packed sequences: 2-bit bases in "nseq.ban", length, molecule kind and
// exception list in the sequence headers "nseqc0.ban" / "nseqc1.ban".
#include "bank/bank.h"
#include "bank/bankio.h"

char kodmas_[5] = "A?GC";
u8 MAS_[1000];
u8 MAS_S[1000];

namespace {

// One packed byte split into its four bit pairs, first base in bits 0-1.
union p277 {
    u8 m277;
    struct s277 {
        u8 a277 : 2;
        u8 b277 : 2;
        u8 c277 : 2;
        u8 d277 : 2;
    } k277;
};
p277 ll277;

constexpr int kBasesPerRecord = 32;

}  // namespace

int unpackseq(const u8* iii, char* sss, int i) {
    int written = 0;
    while (i > 0) {
        ll277.m277 = *iii++;
        sss[written++] = kodmas_[ll277.k277.a277];
        sss[written++] = kodmas_[ll277.k277.b277];
        sss[written++] = kodmas_[ll277.k277.c277];
        sss[written++] = kodmas_[ll277.k277.d277];
        i -= 4;
    }
    return written;
}

i32 ADR_NOSTANDARD(i32 NBEL) {
    opdr3("nseqc0.ban");
    const i32 first = read_long(3, NBEL);
    cldr3();
    opdr3("nseqc1.ban");
    return first;
}

i32 bank_entry_bound() {
    return read_long(1, 1);
}

i32 RPOSN(char* MAS_POS, i32 IDLMAX, i32 NPOS) {
    if (NPOS < 2 || IDLMAX < 1) return 0;
    if (NPOS >= bank_entry_bound()) return 0;
    i32 A = read_long(1, NPOS);
    if (A < 2) return 0;
    const i32 r = ADR_NOSTANDARD(NPOS);
    u8 b[4];
    if (r < 2 || !lrdr3(b, 4, r)) {
        cldr3();
        return 0;
    }
    long long L = get_i32(b);
    if (L > 0) {
        kodmas_[1] = 'T';
    } else {
        kodmas_[1] = 'U';
        L = -L;
    }

    // A failed read keeps the previous record's bytes; the count alone ends
    // the loop, at L or at IDLMAX, or the last record number there is.
    i32 count = 0;
    for (;;) {
        lrdr2(MAS_, 8, A);
        unpackseq(MAS_, reinterpret_cast<char*>(MAS_S), kBasesPerRecord);
        int k = 0;
        for (; k < kBasesPerRecord; ++k) {
            if (count >= IDLMAX || count >= L) break;
            MAS_POS[count++] = static_cast<char>(MAS_S[k]);
        }
        if (k < kBasesPerRecord || A == INT32_MAX) break;
        ++A;
    }
    MAS_POS[count] = '\0';

    // Exceptions: pairs of (0-based position, letter); positions outside the
    // stored letters are skipped. The list ends early where the file ends.
    const i32 K = read_long(3, r + 1);
    long long rec = static_cast<long long>(r) + 2;
    for (i32 j = 0; j < K && rec + 1 <= 0x7FFFFFFF; ++j, rec += 2) {
        if (!lrdr3(b, 4, static_cast<i32>(rec))) break;
        const i32 p = get_i32(b);
        if (p >= 0 && p < IDLMAX && p < L && lrdr3(b, 4, static_cast<i32>(rec + 1)))
            MAS_POS[p] = static_cast<char>(b[0]);
    }
    cldr3();
    return count < IDLMAX ? count : IDLMAX - 1;
}
