// Entry records: from a bank entry number to the records of its texts, and
// the intervals of its features (group 41).
#include "bank/bank.h"
#include "bank/bankio.h"

namespace {

bool has_run(int code) { return (code >= 20 && code <= 25) || code == 40; }
bool has_ref_run(int code) { return (code >= 30 && code <= 33) || code == 41; }

// Address of entry NBEL in the entry index file opened into slot 1 by
// OPENFL(0, code); 0 when out of range or missing. Closes slot 1.
i32 entry_address(i32 NBEL, int code) {
    OPENFL(0, code);
    const i32 header = read_long(1, 1);
    const i32 address = (NBEL >= 2 && NBEL < header) ? read_long(1, NBEL) : 0;
    cldr1();
    return address;
}

// First record of entry NBEL's run in "nftn1.ban", or 0.
i32 interval_run(i32 NBEL) {
    if (NBEL < 2) return 0;
    return entry_address(NBEL, 41);
}

// Reads the long at record *B of slot 3 and steps past it; false where the
// file ends. B comes from the file, so the last record a long can number
// also ends the run rather than stepping past it.
bool next_long(i32* B, i32* value) {
    u8 b[4];
    if (*B == INT32_MAX || !lrdr3(b, 4, *B)) return false;
    ++*B;
    *value = get_i32(b);
    return true;
}

// Reads the next interval pair of a feature from slot 3 at record *B:
// false at its terminating 0 or where the file ends.
bool next_pair(i32* B, i32* first, i32* last) {
    return next_long(B, first) && *first != 0 && next_long(B, last);
}

}  // namespace

int LCALADR(i32 NBEL, i32* mas_adr, int NOMINF, int max_addresses) {
    if (NOMINF < 10 || max_addresses < 0 || !check_presence(NOMINF) || NBEL < 2) return 0;
    i32 A = entry_address(NBEL, NOMINF);
    // Record 1 of every file is its header: an address below 2 is none.
    if (A < 2) return 0;
    if (NOMINF < 20) {
        mas_adr[0] = A;
        return 1;
    }
    if (!has_run(NOMINF)) return 0;
    OPENFL(1, NOMINF);
    if (A >= read_long(1, 1)) {
        cldr1();
        return 0;
    }
    // A run ends at its 0 record, where the file ends, or at the capacity.
    int n = 0;
    for (;;) {
        mas_adr[n] = 0;
        if (n == max_addresses) break;
        u8 b[4];
        if (!lrdr1(b, 4, A++)) break;
        mas_adr[n] = get_i32(b);
        if (mas_adr[n] == 0) break;
        ++n;
    }
    cldr1();
    return n;
}

int LCALNOM(i32 NBEL, i32* mas_nom, int NOMINF, int max_addresses) {
    return LCALADR(NBEL, mas_nom, NOMINF, max_addresses);
}

void LCALADR_RF(i32 NBEL, i32* mas_adr, i16* n_ref, int NOMINF, int capacity) {
    *n_ref = 0;
    if (!has_ref_run(NOMINF) || NBEL < 2) return;
    i32 A = entry_address(NBEL, NOMINF);
    if (A < 2) return;
    OPENFL(1, NOMINF);
    if (A >= read_long(2, 1)) {
        cldr2();
        return;
    }
    const int limit = capacity < 0x7FFF ? capacity : 0x7FFF;
    while (*n_ref < limit) {
        u8 b[4];
        if (!lrdr2(b, 4, A++)) break;
        const i32 value = get_i32(b);
        if (value == 0) break;
        mas_adr[(*n_ref)++] = value;
    }
    cldr2();
}

int LCALFEACOOR1(i32 NBEL, int NSITE, i32 (*koor)[3], int max_rows) {
    i32 A = interval_run(NBEL);
    if (A < 2) return 0;
    OPENFL(1, 41);
    OPENFL(2, 41);
    const i32 M = read_long(2, 1);
    int rows = 0;
    for (int i = 0; i < NSITE && rows < max_rows; ++i) {
        if (A >= M) continue;
        u8 b[4];
        if (!lrdr2(b, 4, A++)) break;  // the run ends with the file
        i32 B = get_i32(b);
        i32 first = 0;
        i32 last = 0;
        while (rows < max_rows && B >= 2 && next_pair(&B, &first, &last)) {
            koor[rows][0] = first;
            koor[rows][1] = last;
            koor[rows][2] = i;
            ++rows;
        }
    }
    cldr2();
    cldr3();
    return rows;
}

int LCALFEACOOR(i32 NBEL, int NSITE, i32 (*koor)[80][2]) {
    i32 A = interval_run(NBEL);
    if (A < 2) return 0;
    OPENFL(1, 41);
    OPENFL(2, 41);
    const i32 M = read_long(2, 1);
    for (int i = 0; i < NSITE; ++i) {
        int pairs = 0;
        if (A < M) {
            i32 B = read_long(2, A++);
            i32 first = 0;
            i32 last = 0;
            // 79 pairs and the zero pair fill the block.
            while (pairs < 79 && B >= 2 && next_pair(&B, &first, &last)) {
                koor[i][pairs][0] = first;
                koor[i][pairs][1] = last;
                ++pairs;
            }
        }
        koor[i][pairs][0] = 0;
        koor[i][pairs][1] = 0;
    }
    cldr2();
    cldr3();
    return NSITE > 0 ? NSITE : 0;
}
