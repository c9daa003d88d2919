// Report translations by frame, the grid's overdrawing order, the 16-bit
// interval ends of the bank CDS plot, and the small-region weight taken from
// the first containing big region.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "analysis/regions.h"
#include "analysis/report.h"
#include "analysis/workspace.h"
#include "env.h"

using namespace analysis_test;

TEST(RegionsAudit, TranslationBeginsAtTheFirstCodonStartOfTheFrame) {
    // Codons from index 0: ATG GCC AAA TTT GGG CCC AGA, then CC.
    Env env{Dictionary{}};
    env.put_sequence("ATGGCCAAATTTGGGCCCAGACC");
    struct Case { int first, last, frame; const char* text; };
    const Case cases[] = {
        {1, 20, 1, "MAKFGPR"},  // from index 0, 21 letters: the letter after 20 ends the last codon
        {1, 20, 0, "GQIWAQ"},   // from index 2, 19 letters: the partial codon is dropped
        {1, 20, 2, "WPNLGP"},   // from index 1, 20 letters
        {2, 20, 1, "AKFGPR"},   // from index 3, the next codon start of frame 1
        {4, 19, 1, "AKFGP"},    // ends with two letters of a codon: completed by the letter after
    };
    for (const Case& c : cases) {
        char out[32];
        const int letters = TRANSLATE_REGION(c.first, c.last, c.frame, out);
        EXPECT_EQ(std::string(out), c.text) << c.first << "-" << c.last << " frame " << c.frame;
        EXPECT_EQ(letters, static_cast<int>(std::strlen(c.text)));
    }
}

TEST(RegionsAudit, LaterGridFamiliesOverdrawEarlierLines) {
    // At 500 the hundreds line is drawn first (lower part to 270, colour 1),
    // then the five-hundreds line over it (upper 11, lower to 220, colour 3);
    // at 1000 the thousands line comes last (14, lower colour 6).
    Env env{Dictionary{}};
    const int IDL1 = 1499;
    const float koeff = static_cast<float>(560.0 / IDL1);
    auto x_of = [&](int m) { return 50 + static_cast<int>(m * static_cast<double>(koeff)); };
    SETKA(50, 70, IDL1, koeff);
    struct Case { int m, y, colour; };
    const Case cases[] = {
        {500, 60, 11},  {500, 119, 11}, {500, 120, 3}, {500, 220, 3}, {500, 221, 1}, {500, 270, 1},
        {1000, 60, 14}, {1000, 119, 14}, {1000, 120, 6}, {1000, 220, 6}, {1000, 221, 1}, {1000, 270, 1},
        {1000, 271, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(env.pixel(x_of(c.m), c.y), c.colour) << c.m << " row " << c.y;
}

TEST(RegionsAudit, BankCdsEndsAreTakenAs16BitValues) {
    Env env{Dictionary{}};
    const i32 rows[2][3] = {{65536 + 100, 65536 + 200, 1}, {0, 0, 0}};
    std::memcpy(_FTKOOR, rows, sizeof rows);
    NFT = 2;
    DRAW_BANK_CDS(50, 25, 1.0f, 560);
    EXPECT_EQ(env.pixel(50 + 150, 30), 15);
    EXPECT_EQ(env.pixel(50 + 98, 30), 0);
    EXPECT_EQ(env.pixel(50 + 202, 30), 0);
    NFT = 0;
}

TEST(RegionsAudit, SmallRegionWeighsByTheFirstContainingBigRegion) {
    // Two big regions of frame 1 contain the candidate (a replacement can
    // leave overlapping rows): the first in row order gives the weight.
    BIG_N_STORED = 2;
    const i16 big[2][6] = {{100, 400, 3000, 1, 0, 0}, {50, 500, 1000, 1, 0, 0}};
    std::memcpy(BIG_REGIONS_STORAGE, big, sizeof big);
    N_STORED = 0;
    ASSERT_EQ(STORE_SMALL_REGION(150, 300, 1, 0, 0), 1);
    EXPECT_EQ(REGIONS_STORAGE[0][2], 1500);  // (300 - 150) / (400 - 100) x 3000
    ASSERT_EQ(STORE_SMALL_REGION(60, 300, 1, 0, 0), 1);
    EXPECT_EQ(REGIONS_STORAGE[1][2], 533);   // only the second contains it: 240 / 450 x 1000
}
