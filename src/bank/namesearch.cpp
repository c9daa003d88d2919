// Name search: binary search of a group's sorted index, and from an index
// name (group 10) to the entry that bears it.
#include "bank/bank.h"
#include "bank/bankio.h"

namespace {

// Compares OBJ with the text at sorted position k; *ADR gets its record.
int probe(int NOMINF, const char* OBJ, i32 k, i32* ADR) {
    LRZAPNOM(NOMINF, reinterpret_cast<char*>(MAS_), k, ADR, sizeof MAS_);
    return STRCMP(OBJ, reinterpret_cast<const char*>(MAS_));
}

// Binary search over sorted positions 2 .. Z-1; true when found. *NOM is
// the position found or the insertion position. The bounds shrink at every
// probe, so a damaged (unsorted) index still ends after about log2(Z) probes.
bool search_sorted(int NOMINF, const char* OBJ, i32* NOM, i32* ADR) {
    const i32 Z = read_long(2, 1);
    *NOM = 2;
    if (Z < 3) return false;
    i32 L = 2;
    i32 U = Z - 1;
    int c = probe(NOMINF, OBJ, L, ADR);
    if (c <= 0) return c == 0;
    c = probe(NOMINF, OBJ, U, ADR);
    if (c >= 0) {
        *NOM = c == 0 ? U : U + 1;
        return c == 0;
    }
    for (;;) {
        const i32 M = L + (U - L) / 2;
        if (M == L) {
            *NOM = L + 1;
            return false;
        }
        c = probe(NOMINF, OBJ, M, ADR);
        if (c == 0) {
            *NOM = M;
            return true;
        }
        (c < 0 ? U : L) = M;
    }
}

}  // namespace

void LPOISK(int NOMINF, const char* OBJ, i32* NOM, i32* ADR, i16* IPRI) {
    const bool found = search_sorted(NOMINF, OBJ, NOM, ADR);
    *IPRI = found ? 0 : 1;
    if (!found) *ADR = read_long(3, 1);
}

i32 LESTLI(const char* OBJ) {
    i32 NOM = 0;
    i32 ADR = 0;
    i16 IPRI = 1;
    OPENFL(2, 10);
    LPOISK(10, OBJ, &NOM, &ADR, &IPRI);
    cldr2();
    cldr3();
    if (IPRI != 0) return 0;

    OPEN_ALL_REV(10);
    if (slot_open(6) && slot_open(7)) {
        i32 entry = 0;
        if (NOM < read_long(6, 1)) {
            u8 b[4];
            if (lrdr6(b, 4, NOM) && lrdr7(b, 4, get_i32(b))) entry = get_i32(b);
        }
        cldr6();
        cldr7();
        return entry;
    }
    cldr6();
    cldr7();

    // No reverse indexes: scan the entry index file, up to its end.
    OPENFL(0, 10);
    const i32 H = read_long(1, 1);
    i32 entry = 0;
    u8 b[4];
    for (i32 n = 2; n < H && lrdr1(b, 4, n); ++n) {
        if (get_i32(b) == ADR) {
            entry = n;
            break;
        }
    }
    cldr1();
    return entry;
}
