// The likeliest single-group variants of a hexamer, so that a dictionary
// built from related proteins also holds the hexamers their genes' proteins
// have after a substitution.
//
// Rule: the score of group a against group b is the BLOSUM62 score of their
// residues averaged over all pairs, each residue weighed by its share of its
// group in the proteins read (all residues of a group alike when none was
// read). As BLOSUM62 scores are log-odds in half bits, the likelihood that a
// residue of group a has become one of group b is taken as
// q_b * 2^(score(a,b) / 2), q_b the share of group b among the residues read
// (one pseudo-residue per group), normalised over the 14 groups b != a. A
// hexamer's 84 variants (6 positions x 14 other groups) are ranked by that
// likelihood; ties go to the earlier position, then the lower group code.
// Beyond those come the 2940 variants with two groups changed (15 pairs of
// positions x 14 x 14), ranked by the product of their two likelihoods; ties
// go to the earlier first position, its lower group, then the same for the
// second. All one-group variants thus come before any two-group one.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sequence/blosum62.h"
#include "analysis/hexamer_bits.h"

namespace neighbours {

constexpr int kVariants = 6 * (hexamer::kGroups - 1);  // 84
constexpr int kTwoGroupVariants = 15 * (hexamer::kGroups - 1) * (hexamer::kGroups - 1);  // 2940
constexpr int kMaxVariants = kVariants + kTwoGroupVariants;                               // 3024

// p[a][b]: likelihood that group a became group b (0 on the diagonal).
using Table = std::array<std::array<double, 16>, 16>;

// The table for proteins with these letter counts (indexed by upper-case letter).
inline Table substitution_table(const std::array<long long, 256>& letters) {
    const auto& group = hexamer::group_table();
    std::array<double, 16> group_total{};
    for (int k = 0; k < 20; ++k) {
        const auto x = static_cast<unsigned char>(blosum62::kLetters[k]);
        group_total[group[x]] += static_cast<double>(letters[x]);
    }
    std::array<int, 16> group_size{};
    for (int k = 0; k < 20; ++k) ++group_size[group[static_cast<unsigned char>(blosum62::kLetters[k])]];
    // Share of each of the 20 letters within its group.
    std::array<double, 20> within{};
    for (int k = 0; k < 20; ++k) {
        const auto x = static_cast<unsigned char>(blosum62::kLetters[k]);
        const int g = group[x];
        within[k] = group_total[g] > 0 ? static_cast<double>(letters[x]) / group_total[g] : 1.0 / group_size[g];
    }
    double all = 0;
    for (int g = 1; g <= hexamer::kGroups; ++g) all += group_total[g] + 1;
    Table p{};
    for (int a = 1; a <= hexamer::kGroups; ++a) {
        double sum = 0;
        for (int b = 1; b <= hexamer::kGroups; ++b) {
            if (b == a) continue;
            double score = 0;
            for (int i = 0; i < 20; ++i)
                for (int j = 0; j < 20; ++j)
                    if (group[static_cast<unsigned char>(blosum62::kLetters[i])] == a &&
                        group[static_cast<unsigned char>(blosum62::kLetters[j])] == b)
                        score += within[i] * within[j] * blosum62::kScores[i][j];
            p[a][b] = (group_total[b] + 1) / all * std::exp2(score / 2);
            sum += p[a][b];
        }
        for (int b = 1; b <= hexamer::kGroups; ++b) p[a][b] /= sum;
    }
    return p;
}

struct Variant {
    std::uint32_t index;  // the hexamer with one or two groups changed
    double likelihood;
};

inline std::uint32_t with_group(std::uint32_t h, int position, int group) {
    const int shift = 20 - 4 * position;
    return (h & ~(std::uint32_t{15} << shift)) | (static_cast<std::uint32_t>(group) << shift);
}

// The `n` likeliest variants of amino-acid hexamer `h` (n <= kMaxVariants):
// the one-group ones likeliest first, then, for n > kVariants, the likeliest
// two-group ones. Position 0 is the first residue (the highest 4 bits).
inline std::vector<Variant> likeliest(const Table& p, std::uint32_t h, int n) {
    struct Candidate {
        double likelihood;
        int position, group;
    };
    std::array<Candidate, kVariants> c;
    int k = 0;
    for (int pos = 0; pos < 6; ++pos) {
        const int own = static_cast<int>((h >> (20 - 4 * pos)) & 15);
        for (int b = 1; b <= hexamer::kGroups; ++b)
            if (b != own) c[k++] = {p[own][b], pos, b};
    }
    auto before = [](const Candidate& x, const Candidate& y) {
        if (x.likelihood != y.likelihood) return x.likelihood > y.likelihood;
        return x.position != y.position ? x.position < y.position : x.group < y.group;
    };
    n = std::clamp(n, 0, kMaxVariants);
    const int single = std::min(n, kVariants);
    std::partial_sort(c.begin(), c.begin() + single, c.end(), before);
    std::vector<Variant> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < single; ++j) out.push_back({with_group(h, c[j].position, c[j].group), c[j].likelihood});
    if (n <= kVariants) return out;

    // Two changes: candidates in (first position, its group, second
    // position, its group) order, so a stable ranking keeps that order on ties.
    struct Pair {
        double likelihood;
        int first, second;  // indexes into c, in the order built above
    };
    std::array<Candidate, kVariants> by_place = c;
    std::sort(by_place.begin(), by_place.end(), [](const Candidate& x, const Candidate& y) {
        return x.position != y.position ? x.position < y.position : x.group < y.group;
    });
    std::vector<Pair> pairs;
    pairs.reserve(kTwoGroupVariants);
    for (int i = 0; i < kVariants; ++i)
        for (int j = i + 1; j < kVariants; ++j)
            if (by_place[j].position != by_place[i].position)
                pairs.push_back({by_place[i].likelihood * by_place[j].likelihood, i, j});
    const int two = n - kVariants;
    std::partial_sort(pairs.begin(), pairs.begin() + two, pairs.end(), [](const Pair& x, const Pair& y) {
        if (x.likelihood != y.likelihood) return x.likelihood > y.likelihood;
        return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
    for (int j = 0; j < two; ++j) {
        const Candidate& a = by_place[pairs[j].first];
        const Candidate& b = by_place[pairs[j].second];
        out.push_back({with_group(with_group(h, a.position, a.group), b.position, b.group), pairs[j].likelihood});
    }
    return out;
}

}  // namespace neighbours
