// BLOSUM62 (Henikoff and Henikoff, 1992), the standard amino-acid
// substitution matrix in half-bit units: rows and columns in the order of
// `kLetters`. The one table of the aligner and of the dictionary builder.
#pragma once
#include <array>

namespace blosum62 {

constexpr char kLetters[] = "ARNDCQEGHILKMFPSTWYV";

using Table = std::array<std::array<signed char, 20>, 20>;
extern const Table kScores;

}  // namespace blosum62
