// Gene assembly: compatibility of regions and the heaviest chain.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/gene.h"
#include "analysis/workspace.h"

namespace {

struct Region { int first, last, weight, frame, start_phase, end_phase; };

// Phases of a region that opens at an acceptor and ends at a donor.
Region spliced(int first, int last, int weight, int frame) {
    auto mod3 = [](int v) { return ((v % 3) + 3) % 3; };
    return {first, last, weight, frame, mod3(frame + 1 - first), mod3(frame - last)};
}

std::vector<int> assemble(const std::vector<Region>& regions) {
    N_STORED = static_cast<u16>(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const Region& r = regions[i];
        const int record[6] = {r.first, r.last, r.weight, r.frame, r.start_phase, r.end_phase};
        for (int c = 0; c < 6; ++c) REGIONS_STORAGE[i][c] = static_cast<i16>(record[c]);
    }
    static u8 mas[150 * 150];
    static float weights[150];
    int n = BUILD_GENE(mas, weights);
    std::vector<int> chain(exc_vect, exc_vect + n);  // last exon first
    return chain;
}

}  // namespace

TEST(Gene, Chains) {
    const Region A = spliced(7, 101, 50, 1);
    ASSERT_EQ(A.end_phase, 2);
    const Region B = spliced(150, 300, 40, 1);
    ASSERT_EQ(B.start_phase, 2);
    const Region B0 = spliced(150, 300, 50, 0);
    ASSERT_EQ(B0.start_phase, 1);
    Region A_stop = A;
    A_stop.end_phase = 777;
    Region B_start = B;
    B_start.start_phase = -777;
    const Region touching = spliced(101, 300, 40, 0);  // start phase 2, but A.last = its first

    struct Case { const char* name; std::vector<Region> regions; std::vector<int> chain; float weight; };
    const Case cases[] = {
        {"one region", {A}, {1}, 50},
        {"phases match", {A, B}, {2, 1}, 90},
        {"phases differ, equal weights", {A, B0}, {1}, 50},
        {"phases differ, later heavier", {spliced(7, 101, 10, 1), B0}, {2}, 50},
        {"touching regions", {A, touching}, {1}, 50},
        {"A ends at its stop", {A_stop, B}, {1}, 50},
        {"B begins with a start codon", {A, B_start}, {1}, 50},
        {"three equal, none compatible",
         {spliced(10, 50, 5, 0), spliced(60, 100, 5, 1), spliced(112, 150, 5, 2)}, {1}, 5},  // ends 1, 0; starts 2, 2
    };
    for (const Case& c : cases) {
        EXPECT_EQ(assemble(c.regions), c.chain) << c.name;
        EXPECT_FLOAT_EQ(exc_w[c.chain[0] - 1], c.weight) << c.name;
    }
}

TEST(Gene, FirstOfEqualPredecessorsIsTaken) {
    // A and A2 (weight 10 each) may both precede C (end phases 2, start phase 2).
    const Region A = spliced(7, 101, 10, 1);
    const Region A2 = spliced(10, 104, 10, 1);
    const Region C = spliced(150, 300, 10, 1);
    EXPECT_EQ(assemble({A, A2, C}), (std::vector<int>{3, 1}));
    EXPECT_EQ(exc_ref[2], 1);
}

TEST(Gene, OnlyTheFirst150RegionsTakePart) {
    std::vector<Region> many;
    for (int i = 0; i < 160; ++i) many.push_back(spliced(10 + 60 * i, 50 + 60 * i, i < 150 ? 1 : 1000, 0));
    std::vector<int> chain = assemble(many);
    EXPECT_EQ(N_STORED, 150);
    EXPECT_EQ(exc_nreg, 150);
    EXPECT_EQ(chain, (std::vector<int>{1}));  // all weigh 1: the first wins, the heavy ones are gone
}
