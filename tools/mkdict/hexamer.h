// The hexamer dictionary as the tools see it: the reduced amino-acid
// alphabet, the 24-bit hexamer index, the 2 MiB bit table and the
// acceptance rule of the frame maps (direct hit, or more than 36 of the 84
// single-substitution neighbours in the set). Header-only, shared by
// orvellacite-mkdict and orvellacite-evaluate.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hexamer {

constexpr std::size_t kBits = std::size_t{1} << 24;
constexpr std::size_t kBytes = kBits / 8;  // 2 097 152
constexpr int kGroups = 15;                // group codes 1 to 15
constexpr std::size_t kAminoHexamers = 11390625;  // 15^6
constexpr int kNeighbourQuorum = 36;       // accepted when the count exceeds this

// Group code of an amino-acid letter, 0 for anything that is not one of
// the 20 amino acids (or U, grouped with S and T). Upper case only.
inline const std::array<std::uint8_t, 256>& group_table() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        const char* letters = "AVLICMPFYWDENQHSTURKG";
        const std::uint8_t codes[] = {1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 10, 10, 11, 11, 12, 13, 13, 13, 14, 14, 15};
        for (int i = 0; letters[i]; ++i) t[static_cast<unsigned char>(letters[i])] = codes[i];
        return t;
    }();
    return table;
}

inline std::uint32_t index_of(const std::uint8_t* codes) {
    std::uint32_t n = 0;
    for (int k = 0; k < 6; ++k) n = (n << 4) | codes[k];
    return n;
}

// True when all six 4-bit codes of an index are amino-acid groups (1-15).
inline bool is_amino_index(std::uint32_t n) {
    for (int k = 0; k < 6; ++k, n >>= 4)
        if ((n & 15) == 0) return false;
    return true;
}

using Bits = std::vector<std::uint8_t>;  // kBytes bytes, bit n mod 8 of byte n div 8

inline bool test(const Bits& d, std::uint32_t n) { return (d[n >> 3] >> (n & 7)) & 1; }
inline void set(Bits& d, std::uint32_t n) { d[n >> 3] |= static_cast<std::uint8_t>(1u << (n & 7)); }

// The neighbourhood count of the frame maps: hexamers that differ in one
// position, capped at 37 as the program stops counting there.
inline int neighbour_count(const Bits& d, std::uint32_t n) {
    int count = 0;
    for (int shift = 0; shift < 24; shift += 4) {
        std::uint32_t own = (n >> shift) & 15;
        std::uint32_t base = n & ~(std::uint32_t{15} << shift);
        for (std::uint32_t c = 1; c <= kGroups; ++c) {
            if (c == own) continue;
            if (test(d, base | (c << shift)) && ++count > kNeighbourQuorum) return count;
        }
    }
    return count;
}

inline bool accepts(const Bits& d, std::uint32_t n) {
    return test(d, n) || neighbour_count(d, n) > kNeighbourQuorum;
}

inline std::size_t count_bits(const Bits& d) {
    std::size_t n = 0;
    for (std::uint8_t b : d) n += static_cast<std::size_t>(__builtin_popcount(b));
    return n;
}

// Standard genetic code: "_" for a stop codon, "X" for a codon holding a
// letter that is not A, C, G or T (or U).
inline char translate_codon(const char* c) {
    static const char* amino = "KNKNTTTTRSRSIIMIQHQHPPPPRRRRLLLLEDEDAAAAGGGGVVVV_Y_YSSSS_CWCLFLF";
    int v = 0;
    for (int k = 0; k < 3; ++k) {
        int b;
        switch (c[k]) {
            case 'A': b = 0; break;
            case 'C': b = 1; break;
            case 'G': b = 2; break;
            case 'T': case 'U': b = 3; break;
            default: return 'X';
        }
        v = v * 4 + b;
    }
    return amino[v];
}

inline std::string translate(const std::string& dna, std::size_t from, std::size_t to) {
    std::string aa;
    for (std::size_t p = from; p + 3 <= to; p += 3) aa += translate_codon(dna.data() + p);
    return aa;
}

}  // namespace hexamer
