// Hexamer dictionary. The file is mapped (or, when it cannot be, read) once;
// the one-block cache survives as a view (st_DAT) and a key (st_PS), and
// every change of the key counts as one block read.
#include "analysis/hexamer.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "analysis/workspace.h"
#include "platform/file_view.h"

static_assert(std::endian::native == std::endian::little, "st_DAT views little-endian words");

const char KOD_SPROT[] = "UAVLICMPFYWDNEQHSTRKG--";
const i16 MSLED_SPROT2[22] = {13, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 10, 11, 10, 11, 12, 13, 13, 14, 14, 15, 0};
u8 perkn_001[100];
i16 pri_perkn;

const u16* st_DAT;
i16 st_PS[2] = {-1, -1};
u16 st_maski[16];
i16 st_ipri_maski;

namespace {

constexpr long DICT_BYTES = 2097152;
constexpr int BLOCK_BYTES = 8192;
const u8* st_file;          // the dictionary's bytes: st_view or st_copy
const u8* st_view;          // FRR mapped, when it is a full-size regular file
alignas(64) u8 st_copy[DICT_BYTES];  // FRR read, for any other file
std::FILE* st_loaded_from;  // stream the bytes came from
bool st_loaded;
long st_reads;

void release_dictionary() {
    dos::release_view(st_view, DICT_BYTES);
    st_view = nullptr;
    st_file = nullptr;
}

void load_dictionary() {
    release_dictionary();
    st_view = dos::view_file(FRR, DICT_BYTES);
    if (st_view) {
        st_file = st_view;
    } else {
        std::memset(st_copy, 0, sizeof st_copy);
        // Missing bytes of a short file, or of a failed read, stay 0.
        if (FRR && std::fseek(FRR, 0, SEEK_SET) == 0) {
            std::size_t got = std::fread(st_copy, 1, sizeof st_copy, FRR);
            (void)got;
            std::clearerr(FRR);
        }
        st_file = st_copy;
    }
    st_loaded_from = FRR;
    st_loaded = true;
}

inline void ensure_loaded() {
    if (!st_loaded || st_loaded_from != FRR) {
        load_dictionary();
        st_PS[0] = st_PS[1] = -1;
        st_DAT = nullptr;
    }
}

inline void build_masks() {
    if (st_ipri_maski) return;
    for (int k = 0; k < 16; ++k) st_maski[k] = static_cast<u16>(1u << k);
    st_ipri_maski = 1;
}

// Makes block (c1, c2) the cached one; a change of key is one block read.
inline void touch_block(int c1, int c2) {
    if (st_PS[0] != c1 || st_PS[1] != c2) {
        st_PS[0] = static_cast<i16>(c1);
        st_PS[1] = static_cast<i16>(c2);
        st_DAT = reinterpret_cast<const u16*>(st_file + (16 * c1 + c2) * BLOCK_BYTES);
        ++st_reads;
    }
}

// Moves the cache through `reads` changes of key, ending on (c1, c2).
inline void jump_block(int c1, int c2, int reads) {
    st_PS[0] = static_cast<i16>(c1);
    st_PS[1] = static_cast<i16>(c2);
    st_DAT = reinterpret_cast<const u16*>(st_file + (16 * c1 + c2) * BLOCK_BYTES);
    st_reads += reads;
}

// The 14 neighbours that change the first (first = true) or the second code
// of (c1, c2), visited in rising order of the new code v; bit v of `bits` is
// set for each one in the dictionary. Every visit changes the block. True
// when the count passed 36 on the way.
bool visit_head(int& count, unsigned bits, bool first, int c1, int c2) {
    const int kept = first ? c1 : c2;
    const int n = std::popcount(bits);
    if (count + n <= 36) {
        count += n;
        const int last = kept == 15 ? 14 : 15;
        if (first) jump_block(last, c2, 14);
        else jump_block(c1, last, 14);
        return false;
    }
    for (int v = 1; v <= 15; ++v) {
        if (v == kept) continue;
        if (first) touch_block(v, c2);
        else touch_block(c1, v);
        if (((bits >> v) & 1u) && ++count > 36) return true;
    }
    return true;
}

inline int bit_at(u32 index) { return (st_file[index >> 3] >> (index & 7)) & 1; }

inline u32 hexamer_index(const i32* c) {
    return (u32(c[0]) << 20) | (u32(c[1]) << 16) | (u32(c[2]) << 12) | (u32(c[3]) << 8) |
           (u32(c[4]) << 4) | u32(c[5]);
}

inline bool codes_in(const i32* c, int lo) {
    for (int k = 0; k < 6; ++k)
        if (c[k] < lo || c[k] > 15) return false;
    return true;
}

// Neighbourhood count, literally: every neighbour through the direct test.
int strong_test_literal() {
    int count = 0;
    for (int pos = 5; pos >= 0; --pos) {
        i32 kept = P1[pos];
        for (int v = 1; v <= 15; ++v) {
            if (v == kept) continue;
            P1[pos] = v;
            if (STRONG_TEST2()) {
                ++count;
                if (count > 36) {
                    P1[pos] = kept;
                    return count;
                }
            }
        }
        P1[pos] = kept;
    }
    return count;
}

}  // namespace

void PERKN_long(const char* POS, i32* POSN, const char* KOD, const i16* KODNOM) {
    if (!pri_perkn) {
        std::memset(perkn_001, 0, sizeof perkn_001);
        for (int b = 65; b < 100; ++b) perkn_001[b] = 21;
        for (int k = 0; k < 22; ++k) {
            unsigned char letter = static_cast<unsigned char>(KOD[k]);
            if (letter < 100) perkn_001[letter] = static_cast<u8>(KODNOM[k]);
        }
        pri_perkn = 1;
    }
    int n = 0;
    for (; POS[n]; ++n) {
        unsigned char letter = static_cast<unsigned char>(POS[n]);
        // Bytes of 100 and above lie outside the table: an unknown letter.
        POSN[n] = letter < 100 ? perkn_001[letter] : 21;
    }
    POSN[n] = 0;
}

int STRONG_TEST2() {
    build_masks();
    ensure_loaded();
    // A code outside 0..15 names no hexamer of the file: not in the dictionary.
    if (!codes_in(P1, 0)) return 0;
    touch_block(P1[0], P1[1]);
    int word = 256 * P1[2] + 16 * P1[3] + P1[4];
    return (st_DAT[word] & st_maski[P1[5]]) != 0;
}

namespace {

// The neighbours that change positions 6 to 3 of the hexamer at n0, all in
// its own block, counted until the count passes 36.
int count_in_block(u32 n0, int c3, int c4, int c5, int c6) {
    const u8* word_bytes = st_file + (n0 >> 4) * 2;
    unsigned word6 = word_bytes[0] | (unsigned(word_bytes[1]) << 8);
    int count = std::popcount(word6 & 0xFFFEu & ~(1u << c6));
    if (count > 36) return 37;
    for (int v = 1; v <= 15; ++v)
        if (v != c5) count += bit_at(n0 + (u32(v - c5) << 4));
    if (count > 36) return 37;
    for (int v = 1; v <= 15; ++v)
        if (v != c4) count += bit_at(n0 + (u32(v - c4) << 8));
    if (count > 36) return 37;
    for (int v = 1; v <= 15; ++v)
        if (v != c3) count += bit_at(n0 + (u32(v - c3) << 12));
    return count > 36 ? 37 : count;
}

// Bit v for each head code v (1..15) whose neighbour is in the dictionary:
// the neighbours that change the second code lie one block (8192 bytes)
// apart (step 13), those that change the first 16 blocks apart (step 17),
// each at the hexamer's own byte and bit of its block.
unsigned head_bits(u32 n0, int step, int fixed) {
    const u8* column = st_file + ((n0 & 0xFFFFu) >> 3) + fixed;
    const int shift = static_cast<int>(n0 & 7);
    unsigned bits = 0;
    for (int v = 1; v <= 15; ++v) bits |= ((column[v << step] >> shift) & 1u) << v;
    return bits;
}

// The cache after a count that stays at 36 or below: each head visit ends
// on its last code.
int end_without_pass(int count, int c1, int c2) {
    jump_block(c1, c2 == 15 ? 14 : 15, 14);
    jump_block(c1 == 15 ? 14 : 15, c2, 14);
    return count;
}

// Neighbourhood count with all codes 1..15. The neighbours that change
// positions 6 to 3 share the hexamer's own block, so they are counted in
// bulk; those that change positions 2 and 1 each read a block: they are
// counted straight from the file's bytes, and visited one by one only
// where the count passes 36, so that the cache key and the block reads
// follow the literal count exactly. With `exact` false the count stops
// once it can no longer pass 36 (the result is then some count of 36 or
// below, the cache as the exact count leaves it).
int strong_count(bool exact) {
    const int c1 = P1[0], c2 = P1[1];
    const u32 n0 = hexamer_index(P1);
    touch_block(c1, c2);
    int count = count_in_block(n0, P1[2], P1[3], P1[4], P1[5]);
    if (count > 36) return 37;
    if (!exact && count + 28 <= 36) return end_without_pass(count, c1, c2);
    const unsigned second = head_bits(n0, 13, c1 << 17) & ~(1u << c2);
    if (!exact && count + std::popcount(second) + 14 <= 36)
        return end_without_pass(count, c1, c2);
    const unsigned first = head_bits(n0, 17, c2 << 13) & ~(1u << c1);
    if (visit_head(count, second, false, c1, c2)) return 37;
    if (visit_head(count, first, true, c1, c2)) return 37;
    return count;
}

}  // namespace

int STRONG_TEST() {
    build_masks();
    ensure_loaded();
    if (!codes_in(P1, 1)) return strong_test_literal();
    return strong_count(true);
}

bool strong_test_passes() {
    build_masks();
    ensure_loaded();
    if (!codes_in(P1, 1)) return strong_test_literal() > 36;
    return strong_count(false) > 36;
}

long st_block_reads() { return st_reads; }

void st_forget_dictionary() {
    release_dictionary();
    st_loaded = false;
    st_loaded_from = nullptr;
    st_PS[0] = st_PS[1] = -1;
    st_DAT = nullptr;
}

std::FILE* checked_dictionary(std::FILE* f, const char* name) {
    if (!f || std::fseek(f, 0, SEEK_END) != 0) return f;
    const long size = std::ftell(f);
    std::rewind(f);
    if (size >= 0 && size != DICT_BYTES)
        std::fprintf(stderr,
                     "warning: the hexamer dictionary %s holds %ld bytes, not %ld; "
                     "the bits it lacks read as 0\n",
                     name, size, DICT_BYTES);
    return f;
}
