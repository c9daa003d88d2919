// Accuracy figures of a gene against annotated intervals.
#include <gtest/gtest.h>

#include <cmath>

#include "batch/compare.h"

using batch::Accuracy;

TEST(Compare, HandMadeCase) {
    // Annotated 11-40 and 61-80; predicted 11-40 and 71-90 over 100 letters:
    // TP 40, FP 10, FN 10, TN 40; one exon of two found on each side.
    Accuracy a = batch::score_intervals(100, {{61, 80}, {11, 40}}, {{11, 40}, {71, 90}});
    EXPECT_EQ(a.tp, 40);
    EXPECT_EQ(a.fp, 10);
    EXPECT_EQ(a.fn, 10);
    EXPECT_EQ(a.tn, 40);
    EXPECT_DOUBLE_EQ(batch::nucleotide_sensitivity(a), 0.8);
    EXPECT_DOUBLE_EQ(batch::nucleotide_specificity(a), 0.8);
    EXPECT_DOUBLE_EQ(batch::correlation(a), 0.6);
    EXPECT_DOUBLE_EQ(batch::exon_sensitivity(a), 0.5);
    EXPECT_DOUBLE_EQ(batch::exon_specificity(a), 0.5);
}

TEST(Compare, OverlapsDuplicatesAndBounds) {
    // Two annotated CDS sharing an exon count it once; overlapping predictions
    // count their letters once; parts beyond the length are cut off.
    Accuracy a = batch::score_intervals(50, {{1, 10}, {1, 10}, {45, 60}}, {{5, 20}, {8, 12}, {70, 80}});
    EXPECT_EQ(a.tp, 6);   // 5-10
    EXPECT_EQ(a.fp, 10);  // 11-20
    EXPECT_EQ(a.fn, 10);  // 1-4, 45-50
    EXPECT_EQ(a.tn, 24);
    EXPECT_EQ(a.exons_annotated, 2);
    EXPECT_EQ(a.exons_predicted, 2);
    EXPECT_EQ(a.exons_found, 0);

    // Nothing predicted: no specificity and no correlation.
    Accuracy none = batch::score_intervals(50, {{1, 10}}, {});
    EXPECT_DOUBLE_EQ(batch::nucleotide_sensitivity(none), 0.0);
    EXPECT_TRUE(std::isnan(batch::nucleotide_specificity(none)));
    EXPECT_TRUE(std::isnan(batch::correlation(none)));
    EXPECT_TRUE(std::isnan(batch::exon_specificity(none)));
    // A perfect prediction.
    Accuracy same = batch::score_intervals(50, {{3, 9}, {20, 30}}, {{20, 30}, {3, 9}});
    EXPECT_DOUBLE_EQ(batch::correlation(same), 1.0);
    EXPECT_DOUBLE_EQ(batch::exon_specificity(same), 1.0);
}

TEST(Compare, TableTotalsPoolTheCounts) {
    std::vector<batch::CompareRow> rows = {
        {"first", 100, batch::score_intervals(100, {{11, 40}, {61, 80}}, {{11, 40}, {71, 90}})},
        {"second", 50, batch::score_intervals(50, {}, {})},
    };
    std::string table = batch::compare_table(rows);
    EXPECT_EQ(table,
              "entry                 length  annot   pred  nt Sn  nt Sp     CC  ex Sn  ex Sp\n"
              "first                    100      2      2  0.800  0.800  0.600  0.500  0.500\n"
              "second                    50      0      0    -      -      -      -      -  \n"
              "total                    150      2      2  0.800  0.800  0.700  0.500  0.500\n");
}
