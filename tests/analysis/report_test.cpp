// The report: translation lines and their cuts, the data columns, the gene
// text, the grid labels and the weight profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/report.h"
#include "analysis/workspace.h"
#include "env.h"
#include "screen/console.h"

using namespace analysis_test;

namespace {

void big_region(int k, int first, int last, int weight, int frame) {
    const i16 row[6] = {static_cast<i16>(first), static_cast<i16>(last), static_cast<i16>(weight),
                        static_cast<i16>(frame), 0, 0};
    std::memcpy(BIG_REGIONS_STORAGE[k], row, sizeof row);
}

}  // namespace

TEST(Report, TranslationLinesAreCutForTheScreenAndPaddedInTheFile) {
    struct Case { int letters; std::string screen; };
    const Case cases[] = {
        {70, repeat("A", 70)},
        {71, repeat("A", 70) + "."},
        {72, repeat("A", 70) + ".."},
        {74, repeat("A", 70) + ".."},
    };
    for (const Case& c : cases) {
        Env env{Dictionary{}};
        ASSERT_GE(MAXY, 30);
        env.put_sequence(repeat("GCC", 90));
        // Frame 1 from position 1: the letters of whole codons up to and
        // including the one after the last position.
        BIG_N_STORED = 1;
        big_region(0, 1, 3 * c.letters - 1, 1234, 1);
        REPORT_BIG_REGIONS(2.0f);
        const std::string file_line = "   " + (repeat("A", std::min(c.letters, 73)) +
                                              std::string(73 - std::min(c.letters, 73), ' '));
        EXPECT_EQ(env.results(),
                  " Best possible coding regions with aminoacid sequences:\r\n"
                  " 1 Start     1   End   " + std::to_string(3 * c.letters - 1) +
                      "    Frame 1   Weight 1234\r\n" + file_line + "\r\n")
            << c.letters;
        EXPECT_EQ(STROKA, c.screen);
        EXPECT_EQ(window_row(27).substr(0, 2 + c.screen.size()), "  " + c.screen);
    }
}

TEST(Report, DataColumnsOfTenRegions) {
    Env env{Dictionary{}};
    env.put_sequence(repeat("GCC", 1000));
    BIG_N_STORED = 10;
    for (int k = 0; k < 10; ++k) big_region(k, 100 * k + 1, 100 * k + 60, 900 - k, k % 3);
    REPORT_BIG_REGIONS(0.2f);
    EXPECT_EQ(window_row(21).substr(0, 21), " Coding regions data:");
    EXPECT_EQ(window_row(22).substr(1, 8), " Start: ");
    EXPECT_EQ(window_row(25).substr(1, 8), " Weight:");
    EXPECT_EQ(window_row(22).substr(10, 5), "    1");
    EXPECT_EQ(window_row(22).substr(64, 5), "  901");
    EXPECT_EQ(window_row(23).substr(64, 5), "  960");
    EXPECT_EQ(window_row(24).substr(64, 5), "    0");
    EXPECT_EQ(window_row(25).substr(64, 5), "  891");
    const std::string file = env.results();
    EXPECT_NE(file.find(" 10 Start   901   End   960    Frame 0   Weight 891\r\n"), std::string::npos);
}

TEST(Report, GeneTextIsWholeInTheFileAndCutOnScreen) {
    struct Case { int letters; std::string shown; };
    const Case cases[] = {
        {150, repeat("A", 150)},
        {151, repeat("A", 150) + "."},
        {152, repeat("A", 150) + ".."},
        {200, repeat("A", 150) + ".."},
    };
    for (const Case& c : cases) {
        Env env{Dictionary{}};
        env.put_sequence(repeat("GCC", 300));
        // Two exons of frame 1: 1..(3a - 1) and a later one, joined by an x.
        const int a = c.letters / 2, b = c.letters - a - 1;
        const i16 rows[2][6] = {{1, static_cast<i16>(3 * a - 1), 10, 1, 0, 2},
                                {301, static_cast<i16>(300 + 3 * b - 1), 10, 1, 2, 0}};
        std::memcpy(REGIONS_STORAGE, rows, sizeof rows);
        N_STORED = 2;
        exc_vect[0] = 2;
        exc_vect[1] = 1;
        REPORT_GENE(2, 0.5f);
        const std::string text = repeat("A", a) + "x" + repeat("A", b);
        const std::string padded = text + std::string(text.size() < 70 ? 70 - text.size() : 0, ' ');
        EXPECT_EQ(env.results(), " Assembled gene:\r\n   1-" + std::to_string(3 * a - 1) + "   301-" +
                                     std::to_string(300 + 3 * b - 1) + "\r\n   " + padded + "\r\n\r\n")
            << c.letters;
        std::string shown = text.substr(0, 150);
        if (text.size() > 150) shown += '.';
        if (text.size() > 151) shown += '.';
        EXPECT_EQ(STROKA, shown) << c.letters;
        const std::string list = " Assembled gene:1-" + std::to_string(3 * a - 1) + ",301-" +
                                 std::to_string(300 + 3 * b - 1);
        EXPECT_EQ(window_row(26).substr(0, list.size() + 1), list + " ") << c.letters;
        // The shortened text fills rows 28 and 29 from column 1; the console
        // leaves the last column of a row free.
        const std::string row28 = window_row(28);
        const std::string text_rows = row28.substr(0, row28.size() - 1) + window_row(29);
        EXPECT_EQ(text_rows.substr(0, shown.size() + 1), shown + " ") << c.letters;
    }
}

TEST(Report, GeneOfOneExon) {
    Env env{Dictionary{}};
    env.put_sequence(repeat("GCC", 30));
    const i16 row[6] = {4, 30, 10, 1, 0, 0};
    std::memcpy(REGIONS_STORAGE[0], row, sizeof row);
    N_STORED = 1;
    exc_vect[0] = 1;
    REPORT_GENE(1, 1.0f);
    EXPECT_EQ(env.results(), " Assembled gene:\r\n   4-30\r\n   " + repeat("A", 9) + std::string(61, ' ') +
                                 "\r\n\r\n");
    EXPECT_EQ(window_row(26).substr(0, 22), " Assembled gene:4-30  ");
    EXPECT_EQ(window_row(27).substr(0, 30), " Resulted aminoacid sequence: ");
}

TEST(Report, NoRegions) {
    Env env{Dictionary{}};
    REPORT_NO_REGIONS();
    EXPECT_EQ(env.results(), " Can't reveal exact coding regions..\r\n");
    EXPECT_EQ(window_row(22).substr(0, 36), " Can't reveal exact coding regions..");
}

TEST(Report, GridLabels) {
    // A label is there when its colour shows in its 8 x 8 text box on a pixel
    // column that holds no grid line (lines run through the label rows).
    struct Case { int IDL1; bool hundreds, five_hundred, thousand_five; int kb; };
    const Case cases[] = {{1499, true, true, false, 1}, {1500, false, true, false, 1},
                          {7499, false, true, true, 7}, {7500, false, false, false, 7}};
    for (const Case& c : cases) {
        Env env{Dictionary{}};
        const float koeff = static_cast<float>(560.0 / c.IDL1);
        auto x_of = [&](int m) { return 50 + static_cast<int>(m * static_cast<double>(koeff)); };
        std::vector<bool> line_column(612, false);
        for (int m = 0; m < c.IDL1; m += 100) line_column[x_of(m)] = true;
        auto label_at = [&](int m, int dx, int dy, int colour, int chars) {
            for (int yy = 70 + dy; yy < 70 + dy + 8; ++yy)
                for (int xx = std::max(x_of(m) + dx, 0); xx < std::min(x_of(m) + dx + 8 * chars, 612); ++xx)
                    if (!line_column[xx] && env.pixel(xx, yy) == colour) return true;
            return false;
        };
        SETKA(50, 70, c.IDL1, koeff);
        for (int m = 100; m < 1500; m += 100) {
            if (m % 500 == 0) continue;
            EXPECT_EQ(label_at(m, -10, -20, 3, m < 1000 ? 3 : 4), c.hundreds) << c.IDL1 << " " << m;
        }
        EXPECT_EQ(label_at(500, -10, -25, 11, 3), c.five_hundred) << c.IDL1;
        EXPECT_FALSE(label_at(1000, -10, -25, 11, 4)) << c.IDL1;
        if (c.IDL1 > 1500) {
            EXPECT_EQ(label_at(1500, -10, -25, 11, 4), c.thousand_five) << c.IDL1;
        }
        for (int kb = 0; kb <= c.kb; ++kb) EXPECT_TRUE(label_at(1000 * kb, -13, -30, 14, 3)) << kb;
        EXPECT_FALSE(label_at(1000 * (c.kb + 1), -13, -30, 14, 3));
        // Lines: the hundreds line at 100 runs from row 45 (colour 3) down to
        // 270 (colour 1); the thousands line at 0 from 45 (14) to 220 (6).
        EXPECT_EQ(env.pixel(x_of(100), 44), 0);
        EXPECT_EQ(env.pixel(x_of(100), 45), 3);
        EXPECT_EQ(env.pixel(x_of(100), 119), 3);
        EXPECT_EQ(env.pixel(x_of(100), 120), 1);
        EXPECT_EQ(env.pixel(x_of(100), 270), 1);
        EXPECT_EQ(env.pixel(x_of(100), 271), 0);
        EXPECT_EQ(env.pixel(50, 45), 14);
        EXPECT_EQ(env.pixel(50, 220), 6);
        EXPECT_EQ(env.pixel(50, 221), 0);
    }
}

TEST(Report, WeightProfile) {
    Env env{Dictionary{}};
    std::memset(FRAME_FUN, 0, sizeof FRAME_FUN);
    // 560 positions, one column each. Weight 1 at 10..19 in frame 1; nothing elsewhere.
    for (int i = 10; i < 20; ++i) FRAME_FUN[i][1] = 1;
    OUTPUT_FUNCTION(50, 248, 1.0f, 560);
    for (int y = 249; y <= 279; ++y) EXPECT_EQ(env.pixel(60, y), 3) << y;   // full bar, frame 1
    EXPECT_EQ(env.pixel(55, 249), 2);   // before any weight: frame 0's colour
    EXPECT_EQ(env.pixel(55, 250), 0);
    EXPECT_EQ(env.pixel(80, 249), 3);   // after: the frame of the last weighed column
    EXPECT_EQ(env.pixel(80, 250), 0);

    // Scale from the greatest weight: 40 of 120 is a bar of 10 pixels; a
    // second profile redraws every column.
    std::memset(FRAME_FUN, 0, sizeof FRAME_FUN);
    FRAME_FUN[100][2] = 120;
    FRAME_FUN[101][0] = 40;
    OUTPUT_FUNCTION(50, 248, 1.0f, 560);
    EXPECT_EQ(env.pixel(60, 250), 0);
    EXPECT_EQ(env.pixel(150, 279), 4);
    EXPECT_EQ(env.pixel(151, 259), 2);
    EXPECT_EQ(env.pixel(151, 260), 0);
}

TEST(Report, BankCdsIntervals) {
    // 560 letters, one pixel per position: intervals on row 30, colour 15,
    // except the rows of feature index 0.
    Env env{Dictionary{}};
    const i32 rows[3][3] = {{10, 40, 0}, {100, 200, 1}, {300, 350, 1}};
    std::memcpy(_FTKOOR, rows, sizeof rows);
    NFT = 3;
    DRAW_BANK_CDS(50, 25, 1.0f, 560);
    EXPECT_EQ(env.pixel(50 + 25, 30), 0);            // feature index 0
    EXPECT_EQ(env.pixel(50 + 150, 30), 15);          // the line
    EXPECT_EQ(env.pixel(50 + 100, 29), 15);          // the circle of radius 1 at its first end
    EXPECT_EQ(env.pixel(50 + 100, 31), 15);
    EXPECT_EQ(env.pixel(50 + 200, 30), 15);
    EXPECT_EQ(env.pixel(50 + 201, 30), 15);          // the circle beside the last end
    EXPECT_EQ(env.pixel(50 + 202, 30), 0);
    EXPECT_EQ(env.pixel(50 + 325, 30), 15);
    NFT = 0;
}
