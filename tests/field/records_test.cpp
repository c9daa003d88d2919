// Records of multi-record files, their CDS intervals and windows of long records.
#include <gtest/gtest.h>

#include <algorithm>

#include "batch/records.h"

using batch::Interval;
using batch::Record;

namespace {

// Only first and last are carried over, in the order given, so a failed comparison prints plain
// numbers and an unexpected order shows up as a difference.
std::vector<std::pair<long, long>> pairs(const std::vector<Interval>& v) {
    std::vector<std::pair<long, long>> out;
    for (const Interval& i : v) out.push_back({i.first, i.last});
    return out;
}

// The first CDS location runs over two lines and has to be joined before it is read. /pseudo comes
// after the location it applies to, so a CDS can't be accepted until its qualifiers are read. The
// source and mRNA features must not be counted as CDS. The tests below depend on the line count:
// 15 lines, the last being the three characters "//\n".
const char* const GENBANK =
    "LOCUS       ONE                       30 bp    DNA     linear\n"
    "DEFINITION  first entry\n"
    "FEATURES             Location/Qualifiers\n"
    "     source          1..30\n"
    "     CDS             join(2..5,\n"
    "                     9..12)\n"
    "                     /gene=\"a\"\n"
    "     CDS             complement(14..20)\n"
    "     CDS             3..9\n"
    "                     /pseudo\n"
    "     mRNA            1..30\n"
    "ORIGIN\n"
    "        1 acgtacgtac gtacgtacgt\n"
    "       21 acgtacgtac\n"
    "//\n";

// The 12 at the end of the sequence line is a running count, not sequence, and the < and > of the
// location mark partial ends.
const char* const EMBL =
    "ID   TWO; SV 1; linear; DNA; STD; INV; 12 BP.\n"
    "XX\n"
    "FH   Key             Location/Qualifiers\n"
    "FT   CDS             <1..>6\n"
    "FT                   /note=\"x\"\n"
    "SQ   Sequence 12 BP;\n"
    "     ggggcccctt aa                                                      12\n"
    "//\n";

}  // namespace

TEST(Records, MixedFile) {
    // Formats change from one entry to the next without a separator, so each entry's start must be
    // recognised on its own. The last record has CRLF line ends, which must not reach its id or
    // letters.
    std::string text = std::string(">f1 a title\nACGT\nacgu\n\n>f2\nNNAA\n") + GENBANK + EMBL +
                       ">f3\r\nTT\r\n";
    std::vector<Record> r;
    std::string error;
    ASSERT_TRUE(batch::read_records(text, &r, &error)) << error;
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].id, "f1");
    // Lines are joined and upper-cased, but U stays U and is not turned into T.
    EXPECT_EQ(r[0].letters, "ACGTACGU");
    EXPECT_FALSE(r[0].annotated);
    EXPECT_EQ(r[1].letters, "NNAA");

    EXPECT_EQ(r[2].id, "ONE");
    EXPECT_TRUE(r[2].annotated);
    EXPECT_EQ(r[2].letters, "ACGTACGTACGTACGTACGTACGTACGTAC");
    ASSERT_EQ(r[2].cds.size(), 2u);  // the pseudogene is left out
    EXPECT_EQ(pairs(r[2].cds[0].parts), (std::vector<std::pair<long, long>>{{2, 5}, {9, 12}}));
    EXPECT_FALSE(r[2].cds[0].complement);
    EXPECT_TRUE(r[2].cds[1].complement);
    // The complement CDS 14..20 is in the record but not among the direct-strand intervals.
    EXPECT_EQ(pairs(batch::direct_cds_intervals(r[2])), (std::vector<std::pair<long, long>>{{2, 5}, {9, 12}}));

    EXPECT_EQ(r[3].id, "TWO");
    EXPECT_EQ(r[3].letters, "GGGGCCCCTTAA");
    ASSERT_EQ(r[3].cds.size(), 1u);
    EXPECT_EQ(pairs(r[3].cds[0].parts), (std::vector<std::pair<long, long>>{{1, 6}}));
    EXPECT_EQ(r[4].id, "f3");
    EXPECT_EQ(r[4].letters, "TT");
}

TEST(Records, BareLettersAndBrokenFiles) {
    std::vector<Record> r;
    std::string error;
    ASSERT_TRUE(batch::read_records("acgt\nTTGG\n", &r, &error));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].id, "");
    EXPECT_EQ(r[0].letters, "ACGTTTGG");

    std::string unfinished = GENBANK;
    unfinished.resize(unfinished.size() - 3);
    const std::string bad[] = {unfinished, unfinished + std::string(EMBL),
                               "LOCUS X\nFEATURES\n     CDS             join(1..\nORIGIN\n//\n"};
    const char* lines[] = {"line 14: the last entry does not end with //",
                           "line 15: the entry before this line does not end with //",
                           "line 3: unreadable location join(1.."};
    for (size_t k = 0; k < std::size(bad); k++) {
        r.clear();
        error.clear();
        EXPECT_FALSE(batch::read_records(bad[k], &r, &error)) << bad[k];
        EXPECT_EQ(error, lines[k]);
    }
}

// A CDS keeps the ranges of its location on this entry, as direct-strand
// intervals; the location parser itself is tested with the sequence module.
TEST(Records, CdsIntervals) {
    // One complemented part marks the whole CDS as complement. Ranges on another entry, gaps and
    // single bases are dropped, so order(1..2,X01234.1:5..9,7) keeps only 1..2. Reversed ends are
    // swapped. A location left with no range, such as 5^6, gives no CDS at all.
    struct Case {
        const char* location;
        bool kept, complement;
        std::vector<std::pair<long, long>> parts;  // sorted
    } cases[] = {
        {"12..40", true, false, {{12, 40}}},
        {"complement(join(5..9,1..3))", true, true, {{1, 3}, {5, 9}}},
        {"join(complement(1..4),8..9)", true, true, {{1, 4}, {8, 9}}},
        {"order(1..2,X01234.1:5..9,7)", true, false, {{1, 2}}},
        {"join(1..10,gap(5),<20..>30)", true, false, {{1, 10}, {20, 30}}},
        {"30..20", true, false, {{20, 30}}},
        {"5^6", false, false, {}},
        {"complement(7)", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        std::vector<Record> r;
        std::string error;
        ASSERT_TRUE(batch::read_records("LOCUS       X\nFEATURES\n     CDS             " + std::string(c.location) +
                                          "\nORIGIN\n//\n",
                                      &r, &error))
            << error;
        ASSERT_EQ(r.size(), 1u);
        ASSERT_EQ(r[0].cds.size(), c.kept ? 1u : 0u);
        // Without a CDS there is no cds[0] to look at.
        if (!c.kept) continue;
        EXPECT_EQ(r[0].cds[0].complement, c.complement);
        std::vector<std::pair<long, long>> got = pairs(r[0].cds[0].parts);
        // Parts are compared as a set of ranges, since complement(join(5..9,1..3)) names them out
        // of ascending order.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.parts);
    }
}

TEST(Records, Windows) {
    // Offsets are 0-based and step by length minus overlap, but the last window is moved back to
    // end at the record's end, keeping its full length. For 20000 letters the step is 8000; a
    // third window at 16000 would run to 25000, so it starts at 11000 and overlaps its neighbour
    // by 6000. For 17000 the second window ends exactly at the end and no third follows.
    struct Case {
        long total, length, overlap;
        std::vector<std::pair<long, long>> windows;  // offset, length
    } cases[] = {
        {5000, 9998, 500, {{0, 5000}}},
        {9998, 9998, 500, {{0, 9998}}},
        {9999, 9998, 500, {{0, 9998}, {1, 9998}}},
        {20000, 9000, 1000, {{0, 9000}, {8000, 9000}, {11000, 9000}}},
        {17000, 9000, 1000, {{0, 9000}, {8000, 9000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        std::vector<std::pair<long, long>> got;
        for (const batch::Window& w : batch::tile_windows(c.total, c.length, c.overlap)) {
            got.push_back({w.offset, w.length});
        }
        EXPECT_EQ(got, c.windows);
    }
}
