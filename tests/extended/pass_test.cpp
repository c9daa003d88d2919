// One pass of the extended analysis: the report text of known structures on
// both strands, and the frame maps, sites and exon candidates of a real
// sequence under the bundled model.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "extended/pass.h"
#include "extended/report.h"
#include "extended/tiny_model.h"
#include "sequence/translate.h"

namespace {

using extended_test::filler;
using extended_test::repeat;

// The length test comes before the subtraction because the sizes are unsigned and would wrap
// around. Text already at the width or beyond is returned unchanged.
std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

const std::string kSingle = "ATG" + repeat("GCC", 30) + "TAA";  // 96 bases
const std::string kTwoExons = "ATG" + repeat("GCC", 20) + "GTAAGT" + filler(15) + "TTTCAG" + repeat("GCC", 20) + "TAA";

}  // namespace

TEST(ExtendedPass, ReportOfKnownGenesOnBothStrands) {
    // A two-exon gene on the direct strand at 41-103, 176-238 and a single
    // exon gene on the reverse strand at 439-534 (574 bases in all).
    const std::string seq = filler(10) + kTwoExons + filler(50) + reverse_complement(kSingle) + filler(10);
    // The coordinates below are worked out by hand from 40 + 198 + 200 + 96 + 40 bases, so a
    // change to the pieces stops the test here first.
    ASSERT_EQ(seq.size(), 574u);
    const extended::Model model = extended_test::tiny_model();

    // Coding log-odds +1 for C and G, -1 for A and T; the GT donor +1; the
    // other sites 0. Weights in tenths: exon 1 -1 + 60 + 1, exon 2 60 (the
    // stop codon not counted), the single exon -1 + 90.
    const extended::Pass direct = extended::analyse_pass(seq, model, false);
    // Both exons report frame 2, as 41 and 176 both leave 2 when divided by 3; the intron's 72
    // bases are whole codons. The stop codon is inside 176-238 but has no letter in the protein.
    // The gene on the reverse strand must not appear in this pass.
    EXPECT_EQ(extended::pass_report(direct),
              " Best possible coding regions with aminoacid sequences:\n"
              " 1 Start    41   End   103    Frame 2   Weight 600   Gene 1 initial\n"
              "   " + padded("M" + repeat("A", 20), 73) + "\n"
              " 2 Start   176   End   238    Frame 2   Weight 600   Gene 1 terminal\n"
              "   " + padded(repeat("A", 20), 73) + "\n"
              " Assembled gene:\n"
              "   41-103   176-238\n"
              "   " + padded("M" + repeat("A", 40), 70) + "\n"
              "\n");

    // The inverted pass reads the reverse complement: the reverse-strand
    // gene at 575 - 534 .. 575 - 439.
    const extended::Pass inverted = extended::analyse_pass(reverse_complement(seq), model, true);
    // Here the two-exon gene lies on the other strand and is left out. The weight is 10 * (90 - 1)
    // = 890, with no donor to add to it.
    EXPECT_EQ(extended::pass_report(inverted),
              " Best possible coding regions with aminoacid sequences:\n"
              " 1 Start    41   End   136    Frame 2   Weight 890   Gene 1 single\n"
              "   " + padded("M" + repeat("A", 30), 73) + "\n"
              " Assembled gene:\n"
              "   41-136\n"
              "   " + padded("M" + repeat("A", 30), 70) + "\n"
              "\n");

    const extended::Pass none = extended::analyse_pass(filler(100), model, false);
    EXPECT_EQ(extended::pass_report(none), " Can't reveal exact coding regions..\n");
    EXPECT_TRUE(extended::analyse_pass("", model, true).genes.empty());
}

// Position x becomes 101 - x, so 80..95 turns into 6..21. The scores 1, 2 and 3 serve as labels
// that show which gene ended up where.
TEST(ExtendedPass, ReverseStrandGenesInPassCoordinates) {
    // Genes of a 100-base sequence: one forward, two reverse.
    std::vector<extended::Gene> genes(3);
    genes[0] = {'+', {{5, 20, 0}}, true, true, 1, {}};
    genes[1] = {'-', {{30, 40, 1}, {50, 61, 2}}, false, true, 2, {}};
    genes[2] = {'-', {{80, 95, 0}}, true, false, 3, {}};
    const auto forward = extended::genes_of_strand(genes, 100, false);
    ASSERT_EQ(forward.size(), 1u);
    EXPECT_EQ(forward[0].exons[0].first, 5);
    const auto reverse = extended::genes_of_strand(genes, 100, true);
    ASSERT_EQ(reverse.size(), 2u);
    EXPECT_EQ(reverse[0].score, 3);  // the last forward gene comes first
    EXPECT_EQ(reverse[0].exons[0].first, 6);
    EXPECT_EQ(reverse[0].exons[0].last, 21);
    ASSERT_EQ(reverse[1].exons.size(), 2u);
    EXPECT_EQ(reverse[1].exons[0].first, 40);  // 101 - 61
    EXPECT_EQ(reverse[1].exons[0].last, 51);
    EXPECT_EQ(reverse[1].exons[0].phase, 2);   // phases read on the gene's strand stay
    EXPECT_EQ(reverse[1].exons[1].first, 61);
    EXPECT_EQ(reverse[1].exons[1].last, 71);
    EXPECT_EQ(reverse[1].exons[1].phase, 1);
    // Within the pass the gene reads forwards, so its strand is rewritten while the start and stop
    // flags stay.
    EXPECT_EQ(reverse[1].strand, '+');
    EXPECT_FALSE(reverse[1].has_start);
    // The first exon of a gene without a start is not called initial, since nothing shows that the
    // gene begins there.
    EXPECT_EQ(std::string(extended::exon_role(reverse[1], 0)), "internal");
    EXPECT_EQ(std::string(extended::exon_role(reverse[1], 1)), "terminal");
}

TEST(ExtendedPass, MapsSitesAndCandidatesOfARealSequence) {
    std::ifstream in(std::string(ORV_SOURCE_DIR) + "/examples/ltbtnf.seq");
    std::string line, seq;
    std::getline(in, line);  // title
    // Only capital letters are kept, so numbers, blanks and line ends in the file do not shift the
    // positions.
    while (std::getline(in, line))
        for (char c : line)
            if (c >= 'A' && c <= 'Z') seq += c;
    ASSERT_GT(seq.size(), 8000u);
    extended::Model model;
    std::string error;
    ASSERT_TRUE(extended::load_model(std::string(ORV_SOURCE_DIR) + "/data/extended.model", model, error)) << error;
    const extended::Pass pass = extended::analyse_pass(seq, model, false);
    const long n = static_cast<long>(seq.size());

    for (int frame = 0; frame < 3; ++frame) {
        std::vector<float> odds = extended::frame_log_odds(pass.sums, frame, n);
        ASSERT_EQ(odds.size(), seq.size());
        double sum = 0;
        // Indexes 100 to 399 are the bases 101 to 400 that coding_log_odds takes as 1-based
        // inclusive ends. The tolerance allows for adding up 300 floats.
        for (long j = 100; j < 400; ++j) sum += odds[j];
        EXPECT_NEAR(sum, extended::coding_log_odds(pass.sums, frame, 101, 400), 1e-3);
    }

    auto codon = [&](long at) { return seq.substr(static_cast<std::size_t>(at), 3); };
    // The remainder of the codon's 1-based start is compared with the frame, so callers may step
    // base by base and still see only the stops of that frame.
    auto in_frame_stop = [&](long p, int frame) {  // 1-based codon start
        std::string c = codon(p - 1);
        return p % 3 == frame && (c == "TAA" || c == "TAG" || c == "TGA");
    };
    // A site that is not found is recorded as a failure and scored 0, so the remaining candidates
    // are still checked.
    auto score_of = [&](extended::SiteKind kind, long anchor) {
        for (const auto& s : pass.sites)
            if (s.kind == kind && s.anchor == anchor) return static_cast<double>(s.score);
        ADD_FAILURE() << "no site at " << anchor;
        return 0.0;
    };
    long previous = -1;
    for (const auto& s : pass.sites) {
        // Sites come in order of anchor, and several may share one.
        EXPECT_GE(s.anchor, previous);
        previous = s.anchor;
        // An anchor counts the bases before the boundary. It is therefore the 0-based index of the
        // first base of a start, donor or stop, while for an acceptor the AG lies just before it.
        switch (s.kind) {
        case extended::SiteKind::start: EXPECT_EQ(codon(s.anchor), "ATG"); break;
        case extended::SiteKind::acceptor: EXPECT_EQ(seq.substr(s.anchor - 2, 2), "AG"); break;
        case extended::SiteKind::donor: EXPECT_TRUE(codon(s.anchor).substr(0, 2) == "GT" || codon(s.anchor).substr(0, 2) == "GC"); break;
        case extended::SiteKind::stop: EXPECT_TRUE(codon(s.anchor) == "TAA" || codon(s.anchor) == "TAG" || codon(s.anchor) == "TGA"); break;
        }
    }

    ASSERT_FALSE(pass.candidates.empty());
    for (const auto& c : pass.candidates) {
        SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last));
        EXPECT_GE(c.last - c.first + 1, 6);
        // An exon running to a stop includes that codon, but its coding score and the search for
        // inner stops end three bases earlier.
        const long coding_last = c.to_stop ? c.last - 3 : c.last;
        for (long p = c.first; p + 2 <= coding_last; ++p) ASSERT_FALSE(in_frame_stop(p, c.frame)) << p;
        if (c.to_stop) {
            EXPECT_TRUE(in_frame_stop(c.last - 2, c.frame));
        }
        // Only an exon that opens with ATG has to begin on a codon boundary; one after an acceptor
        // may begin inside a codon.
        if (c.from_start) {
            EXPECT_EQ(c.first % 3, c.frame);
        }
        // The exon's first base follows its left anchor, hence first - 1. On the right a donor's
        // anchor equals last, and a stop's is last - 3.
        const double left = score_of(c.from_start ? extended::SiteKind::start : extended::SiteKind::acceptor, c.first - 1);
        const double right = score_of(c.to_stop ? extended::SiteKind::stop : extended::SiteKind::donor,
                                      c.to_stop ? c.last - 3 : c.last);
        EXPECT_GT(left, 0);
        // A stop codon's site score may be zero or negative, so only donors are held to this.
        if (!c.to_stop) {
            EXPECT_GT(right, 0);
        }
        EXPECT_GT(c.score, 0);
        // A candidate's score is the coding log-odds of its bases plus the scores of its two
        // sites, with nothing for its length.
        EXPECT_NEAR(c.score, extended::coding_log_odds(pass.sums, c.frame, c.first, coding_last) + left + right, 1e-3);
    }

    // The report's weights are the exons' log-odds, and the gene's exons
    // lie on the candidates' frames and sites.
    ASSERT_FALSE(pass.genes.empty());
    const auto exons = extended::reported_exons(pass);
    // Counts exons across all genes, since reported_exons is one flat list in gene order and then
    // exon order. The check after the loops makes sure that the list holds no extra entries.
    std::size_t k = 0;
    for (const auto& gene : pass.genes)
        for (std::size_t e = 0; e < gene.exons.size(); ++e, ++k) {
            ASSERT_LT(k, exons.size());
            EXPECT_EQ(exons[k].weight, std::lround(10 * extended::exon_log_odds(pass, gene, e)));
            EXPECT_EQ(exons[k].frame, extended::exon_frame(gene.exons[e]));
        }
    EXPECT_EQ(k, exons.size());
}
