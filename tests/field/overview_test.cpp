// The overview picture: one row per record, boxes where the intervals lie.
#include <gtest/gtest.h>

#include "batch/overview.h"

namespace {

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

}  // namespace

TEST(Overview, RowsAndBoxes) {
    std::vector<batch::OverviewRow> rows = {
        {"a<b&c", 100, true, {{1, 100}, {150, 160}}, {{51, 60}}},
        {"plain", 1000, false, {{1, 10}}, {}},
        {"empty", 0, false, {}, {{1, 5}}},
    };
    std::string svg = batch::overview_svg(rows);
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_NE(svg.find(">a&lt;b&amp;c</text>"), std::string::npos);
    EXPECT_EQ(count(svg, "<line "), 2u);  // no line for an empty record
    // The whole record spans the bar; a part beyond it is left out; the
    // annotation of a record without a feature table is not drawn.
    EXPECT_NE(svg.find("<rect x=\"200.0\" y=\"51\" width=\"620.0\" height=\"7\" fill=\"#303030\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("<rect x=\"510.0\" y=\"60\" width=\"62.0\" height=\"7\" fill=\"#d04010\"/>"),
              std::string::npos);
    EXPECT_EQ(count(svg, "fill=\"#303030\"/>"), 2u);  // legend and one box
    EXPECT_EQ(count(svg, "fill=\"#d04010\"/>"), 2u);  // legend and one box
    // Each row's axis: ticks every 1, 2 or 5 times a power of ten, in bp or kb.
    EXPECT_EQ(count(svg, "<path "), 2u);
    EXPECT_NE(svg.find("<path d=\"M200.0 68v3M324.0 68v3M"), std::string::npos);
    for (const char* label : {">20 bp<", ">100 bp<", ">200 bp<", ">1 kb<", ">0<"}) {
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    }
    batch::OverviewRow long_row{"long", 2'700'000, false, {}, {}};
    std::string big = batch::overview_svg({long_row});
    EXPECT_NE(big.find(">500 kb<"), std::string::npos);
    EXPECT_NE(big.find(">2500 kb<"), std::string::npos);
}
