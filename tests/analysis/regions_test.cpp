// Region weighting, the two stores and the sorts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "analysis/regions.h"
#include "analysis/workspace.h"
#include "splice/fisher.h"

namespace {

using Record = std::vector<int>;

Record big(int k) { return Record(BIG_REGIONS_STORAGE[k], BIG_REGIONS_STORAGE[k] + 6); }
Record small(int k) { return Record(REGIONS_STORAGE[k], REGIONS_STORAGE[k] + 6); }

}  // namespace

TEST(Regions, Phases) {
    struct Case { int first, last, frame, start, stop; Record record; };
    const Case cases[] = {
        {7, 40, 1, 0, 0, {7, 40, 0, 1, 1, 0}},
        {8, 40, 1, 0, 0, {8, 40, 0, 1, 0, 0}},
        {9, 40, 1, 0, 0, {9, 40, 0, 1, 2, 0}},
        {7, 9, 1, 0, 0, {7, 9, 0, 1, 1, 1}},
        {7, 8, 1, 0, 0, {7, 8, 0, 1, 1, 2}},
        {5, 40, 2, 0, 0, {5, 40, 0, 2, 1, 1}},
        {6, 41, 2, 0, 0, {6, 41, 0, 2, 0, 0}},
        {7, 40, 1, 1, 777, {7, 40, 0, 1, -777, 777}},
    };
    for (const Case& c : cases) {
        BIG_N_STORED = 0;
        EXPECT_EQ(STORE_BIG_REGION(c.first, c.last, c.frame, 27000.0f, c.start, c.stop), 1);
        EXPECT_EQ(big(0), c.record) << c.first << "-" << c.last;
    }
}

TEST(Regions, BigStoreReplacement) {
    BIG_N_STORED = 0;
    EXPECT_EQ(STORE_BIG_REGION(100, 200, 0, 26999.9f, 0, 0), 0);
    EXPECT_EQ(BIG_N_STORED, 0);
    STORE_BIG_REGION(100, 200, 0, 28000.7f, 0, 0);       // weight 1000
    ASSERT_EQ(BIG_N_STORED, 1);
    EXPECT_EQ(big(0)[2], 1000);

    struct Step { int first, last, frame; float wes; Record expected; };
    const Step steps[] = {
        {150, 300, 1, 27999.0f, {100, 200, 1000, 0, 0, 1}},  // lighter, overlapping: dropped
        {150, 250, 2, 28000.0f, {150, 250, 1000, 2, 0, 1}},  // as heavy, as long: replaces
        {160, 200, 0, 28000.0f, {150, 250, 1000, 2, 0, 1}},  // as heavy, shorter: dropped
        {100, 300, 1, 28001.0f, {100, 300, 1001, 1, 1, 1}},  // heavier, covering: replaces
    };
    for (const Step& s : steps) {
        EXPECT_EQ(STORE_BIG_REGION(s.first, s.last, s.frame, s.wes, 0, 0), 1);
        EXPECT_EQ(BIG_N_STORED, 1);
        EXPECT_EQ(big(0), s.expected) << s.first << "-" << s.last;
    }
}

TEST(Regions, FullBigStoreDropsNewcomersThatOverlapNothing) {
    BIG_N_STORED = 0;
    for (int k = 0; k < 10; ++k) STORE_BIG_REGION(100 * k + 1, 100 * k + 50, 0, 27100.0f, 0, 0);
    ASSERT_EQ(BIG_N_STORED, 10);
    EXPECT_EQ(STORE_BIG_REGION(2000, 2100, 1, 32000.0f, 0, 0), 1);
    EXPECT_EQ(BIG_N_STORED, 10);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(big(k)[0], 100 * k + 1);
    // An overlapping heavy one replaces the first region it overlaps only.
    EXPECT_EQ(STORE_BIG_REGION(40, 120, 1, 32000.0f, 0, 0), 1);
    EXPECT_EQ(big(0), (Record{40, 120, 5000, 1, 1, 1}));
    EXPECT_EQ(big(1)[0], 101);
}

TEST(Regions, SmallRegionsLieInsideABigRegionOfTheirFrame) {
    BIG_N_STORED = 2;
    const i16 rows[2][6] = {{100, 400, 3000, 1, 0, 0}, {50, 500, 1000, 2, 0, 0}};
    std::memcpy(BIG_REGIONS_STORAGE, rows, sizeof rows);
    N_STORED = 0;
    EXPECT_EQ(STORE_SMALL_REGION(150, 300, 0, 0, 0), 0);   // no big region of frame 0
    EXPECT_EQ(STORE_SMALL_REGION(90, 300, 1, 0, 0), 0);    // sticks out of the frame-1 region
    EXPECT_EQ(STORE_SMALL_REGION(100, 250, 1, 1, 777), 1); // (250 - 100) / 300 x 3000
    EXPECT_EQ(STORE_SMALL_REGION(100, 250, 1, 1, 777), 1); // identical records are kept
    EXPECT_EQ(STORE_SMALL_REGION(60, 100, 2, 0, 0), 1);    // (100 - 60) / 450 x 1000 = 88.9
    ASSERT_EQ(N_STORED, 3);
    EXPECT_EQ(small(0), (Record{100, 250, 1500, 1, -777, 777}));
    EXPECT_EQ(small(1), small(0));
    EXPECT_EQ(small(2), (Record{60, 100, 88, 2, 0, 1}));

    N_STORED = 2000;
    EXPECT_EQ(STORE_SMALL_REGION(100, 250, 1, 0, 0), 0);
    EXPECT_EQ(N_STORED, 2000);
}

TEST(Regions, SortIsTheSelectionSort) {
    std::mt19937 rng(5);
    for (int n : {0, 1, 2, 7, 150, 2000}) {
        for (int tip : {0, 2}) {
            static i16 rows[2000][6], expected[2000][6];
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 6; ++c) rows[i][c] = static_cast<i16>(static_cast<int>(rng() % 9) - 2);
            std::memcpy(expected, rows, sizeof rows);
            for (int i = 0; i < n - 1; ++i) {
                int best = i;
                for (int j = i + 1; j < n; ++j)
                    if (tip < 2 ? expected[j][tip] < expected[best][tip] : expected[j][tip] > expected[best][tip])
                        best = j;
                if (best != i)
                    for (int c = 0; c < 6; ++c) std::swap(expected[i][c], expected[best][c]);
            }
            RESORT_REGIONS(n, rows, tip);
            ASSERT_EQ(std::memcmp(rows, expected, sizeof(i16) * 6 * n), 0) << n << " " << tip;
        }
    }
}

TEST(Regions, WeightAndNearestStop) {
    // A frame map of 300 rows: frame 0 holds hits with a few empty codon
    // starts and a stop mark; the other frames are empty.
    const int IDL1 = 300;
    std::memset(FRAME_MAP, 0, sizeof FRAME_MAP);
    for (int q = 2; q < IDL1; q += 3) FRAME_MAP[q][0] = 1;   // codon starts of frame 0
    FRAME_MAP[50][0] = 0;
    FRAME_MAP[80][0] = 0;
    FRAME_MAP[200][0] = 101;
    FRAME_MAP[214][0] = 111;
    FRAME_MAP[215][0] = 111;
    region_tables_build(IDL1);

    EXPECT_EQ(SEARCH_NEAREST_STOP(1, 0, IDL1), 215);
    EXPECT_EQ(SEARCH_NEAREST_STOP(216, 0, IDL1), 216);
    EXPECT_EQ(SEARCH_NEAREST_STOP(217, 0, IDL1), IDL1);

    // Frame 0 by hand: Z counts the two emptied codon starts; S the cells 200
    // and 215, so N = 100 - 5 - 2. The region 3..120: codon starts 2, 5, ... 101
    // (L = 34), two of them empty.
    const int Z = 2, L = 34, n = 2, N = 93;
    const int E = static_cast<int>(Z * 1.0 / N * L);
    const float p = FISHER(n, L - n, E, L - E);
    const float W = static_cast<float>((0.32 - p) * 100000.0 - 500 * n);
    EXPECT_EQ(WEIGHT_BIG_REGION(3, 120, 0, IDL1), W < 0 ? 0 : static_cast<int>(W));

    // Frame 1 is all empty: E = trunc(100 / 95 x 33) exceeds L = 33.
    EXPECT_EQ(WEIGHT_BIG_REGION(3, 120, 1, IDL1), 0);

    for (int f = 0; f < 3; ++f)
        for (int i1 = 1; i1 <= IDL1; i1 += 7) {
            ASSERT_EQ(region_nearest_stop_from_tables(i1, f), SEARCH_NEAREST_STOP(i1, f, IDL1));
            for (int i2 = i1; i2 <= IDL1; i2 += 11)
                ASSERT_EQ(region_weight_from_tables(i1, i2, f), WEIGHT_BIG_REGION(i1, i2, f, IDL1))
                    << i1 << " " << i2 << " " << f;
        }
}

TEST(Regions, WeightWithoutAnExpectationIsZero) {
    // N = 60 / 3 - 5 - S: S = 15 stop cells make N 0; one more makes it negative.
    const int IDL1 = 60;
    for (int stops : {15, 16}) {
        std::memset(FRAME_MAP, 0, sizeof FRAME_MAP);
        for (int k = 0; k < stops; ++k) FRAME_MAP[2 + 3 * k][0] = 111;
        EXPECT_EQ(WEIGHT_BIG_REGION(1, 60, 0, IDL1), 0) << stops;
    }
    // E above L: Z / N large. 90 letters: N = 25 - S; 20 stop cells leave N = 5,
    // and the 10 empty codon starts give E = trunc(10 / 5 x L) = 2 L.
    std::memset(FRAME_MAP, 0, sizeof FRAME_MAP);
    for (int k = 0; k < 20; ++k) FRAME_MAP[2 + 3 * k][0] = 111;
    EXPECT_EQ(WEIGHT_BIG_REGION(60, 90, 0, 90), 0);
    region_tables_build(90);
    EXPECT_EQ(region_weight_from_tables(60, 90, 0), 0);
}

TEST(Regions, NextLeftSite) {
    NSITEL = 3;
    const i16 sites[3] = {1, 7, 7};
    std::memcpy(LEFTKOOR, sites, sizeof sites);
    EXPECT_EQ(SEARCH_NEAREST_LEFT(0, 0, 10), 1);
    EXPECT_EQ(SEARCH_NEAREST_LEFT(1, 2, 10), 7);
    EXPECT_EQ(SEARCH_NEAREST_LEFT(7, 0, 10), -1);
}
