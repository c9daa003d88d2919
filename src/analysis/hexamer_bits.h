// The hexamer dictionary as a bit table: the analysis's reduced amino-acid
// alphabet as a table, the 24-bit hexamer index, the 2 MiB bit table and
// the acceptance rule of the frame maps (direct hit, or more than 36 of the
// 84 single-substitution neighbours in the set). Header-only, shared by the
// dictionary builder and the tools that build and measure dictionaries.
#pragma once
#include <array>
#include <cctype>
#include <cstdint>
#include <vector>

#include "analysis/hexamer.h"

namespace hexamer {

constexpr std::size_t kBits = std::size_t{1} << 24;
constexpr std::size_t kBytes = kBits / 8;  // 2 097 152
constexpr int kGroups = 15;                // group codes 1 to 15
constexpr std::size_t kAminoHexamers = 11390625;  // 15^6
constexpr int kNeighbourQuorum = 36;       // accepted when the count exceeds this

// Group code of an amino-acid letter as the analysis codes it (KOD_SPROT,
// MSLED_SPROT2), 0 for anything that is not one of the 20 amino acids (or
// U, grouped with S and T). Upper case only.
inline const std::array<std::uint8_t, 256>& group_table() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int k = 0; k < 22; ++k) {
            const auto letter = static_cast<unsigned char>(KOD_SPROT[k]);
            if (std::isupper(letter)) t[letter] = static_cast<std::uint8_t>(MSLED_SPROT2[k]);
        }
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

}  // namespace hexamer
