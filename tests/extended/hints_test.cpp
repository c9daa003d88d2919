// Evidence in the gene structure search: hints raise what they support,
// are weighed against the sequence, and the genes say what was supported.
#include <gtest/gtest.h>

#include "extended/genes.h"
#include "extended/tiny_model.h"
#include "sequence/translate.h"

namespace {

using extended::Hint;
using extended::HintKind;
using extended_test::filler;
using extended_test::repeat;

Hint mirrored(Hint h, long n) {
    long first = n - h.last + 1, last = n - h.first + 1;
    h.first = first, h.last = last, h.strand = h.strand == '+' ? '-' : '+';
    return h;
}

// A stretch of AAA codons is non-coding to the tiny model: only evidence
// in its frame makes it a gene, evidence in another frame does not.
TEST(ExtendedHints, FramedEvidenceRaisesAGeneTheSequenceAloneDoesNotMake) {
    std::string seq = filler(10) + "ATG" + repeat("AAA", 30) + "TAA" + filler(10);  // CDS 41..136
    long n = static_cast<long>(seq.size());
    extended::Model model = extended_test::tiny_model();
    ASSERT_TRUE(extended::predict_genes(seq, model).empty());
    struct Case {
        const char* name;
        int phase;
        bool gene;
    } cases[] = {{"its frame", 0, true}, {"another frame", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool reverse : {false, true}) {
            extended::Hints hints;
            hints.weights.cds_base = 2.5;
            Hint h{HintKind::cds, 44, 133, '+', c.phase, 1.0, "test"};
            hints.items.push_back(reverse ? mirrored(h, n) : h);
            auto genes = extended::predict_genes(reverse ? reverse_complement(seq) : seq, model, hints);
            ASSERT_EQ(genes.size(), c.gene ? 1u : 0u);
            if (!c.gene) continue;
            EXPECT_EQ(genes[0].strand, reverse ? '-' : '+');
            ASSERT_EQ(genes[0].exons.size(), 1u);
            EXPECT_EQ(genes[0].exons[0].last - genes[0].exons[0].first + 1, 96);
            EXPECT_NEAR(genes[0].exons[0].support, 90.0 / 96, 1e-9);
        }
    }
}

// Exon 1 may end at its GT donor (104) or at a poorer GC donor six bases
// before (98). An intron hint for the GC donor wins when it weighs more
// than what the sequence says against it (about 10), and not otherwise.
TEST(ExtendedHints, ConflictingIntronEvidenceIsWeighedNotObeyed) {
    std::string seq = filler(10) + "ATG" + repeat("GCC", 20) + "GTAAGT" + filler(15) + "TTTCAG" + repeat("GCC", 20) +
                      "TAA" + filler(10);
    long n = static_cast<long>(seq.size());
    struct Case {
        double weight;
        long exon1_last;
        bool supported;
    } cases[] = {{0.0, 103, false}, {0.2, 103, false}, {1.0, 97, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        for (bool reverse : {false, true}) {
            extended::Hints hints;
            hints.weights.intron_site = 20;
            Hint h{HintKind::intron, 98, 175, '+', -1, c.weight, "test"};
            hints.items.push_back(reverse ? mirrored(h, n) : h);
            auto genes = extended::predict_genes(reverse ? reverse_complement(seq) : seq, extended_test::tiny_model(), hints);
            ASSERT_EQ(genes.size(), 1u);
            ASSERT_EQ(genes[0].exons.size(), 2u);
            ASSERT_EQ(genes[0].intron_supported.size(), 1u);
            EXPECT_EQ(genes[0].intron_supported[0], c.supported);
            long last = reverse ? n - genes[0].exons[1].first + 1 : genes[0].exons[0].last;
            EXPECT_EQ(last, c.exon1_last);
            EXPECT_EQ(genes[0].exons[0].support, 0.0);
        }
    }
}

// Three GCC exons; evidence of one intron over the middle one (its sites
// left without a bonus) speaks against that exon: it goes when the penalty
// outweighs what the sequence says for it, and stays without the hint or
// when the penalty's bound is too small.
TEST(ExtendedHints, AnExonInsideAHintedIntronPaysABoundedPenalty) {
    std::string intron = "GTAAGT" + filler(15) + "TTTCAG";
    std::string seq = filler(10) + "ATG" + repeat("GCC", 20) + intron + repeat("GCC", 20) + intron +
                      repeat("GCC", 20) + "TAA" + filler(10);
    long n = static_cast<long>(seq.size());
    long donor = 40 + 63 + 1, acceptor = donor + 2 * static_cast<long>(intron.size()) + 60 - 1;  // the long intron
    struct Case {
        const char* name;
        bool hint;
        double per_base, cap;
        std::size_t exons;
    } cases[] = {{"no hint", false, 1, 100, 3}, {"no penalty", true, 0, 100, 3}, {"penalty", true, 1, 100, 2},
                 {"penalty bounded low", true, 1, 0.5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool reverse : {false, true}) {
            extended::Hints hints;
            hints.weights.intron_site = 0;
            hints.weights.conflict_base = c.per_base;
            hints.weights.conflict_cap = c.cap;
            Hint h{HintKind::intron, donor, acceptor, '+', -1, 1.0, "test"};
            if (c.hint) hints.items.push_back(reverse ? mirrored(h, n) : h);
            auto genes = extended::predict_genes(reverse ? reverse_complement(seq) : seq, extended_test::tiny_model(), hints);
            ASSERT_EQ(genes.size(), 1u);
            EXPECT_EQ(genes[0].exons.size(), c.exons);
        }
    }
}

TEST(ExtendedHints, HintsOutsideTheSequenceOrWithoutAStrandAreIgnored) {
    std::string seq = filler(10) + "ATG" + repeat("GCC", 30) + "TAA" + filler(10);
    extended::Hints hints;
    hints.items.push_back({HintKind::cds, -50, 20, '+', 0, 1.0, "test"});
    hints.items.push_back({HintKind::cds, 100, 5000, '.', 0, 1.0, "test"});
    hints.items.push_back({HintKind::intron, 3000, 4000, '-', -1, 1.0, "test"});
    auto plain = extended::predict_genes(seq, extended_test::tiny_model());
    auto hinted = extended::predict_genes(seq, extended_test::tiny_model(), hints);
    ASSERT_EQ(hinted.size(), plain.size());
    ASSERT_EQ(hinted.size(), 1u);
    EXPECT_EQ(hinted[0].exons[0].first, plain[0].exons[0].first);
    EXPECT_EQ(hinted[0].exons[0].last, plain[0].exons[0].last);
}

}  // namespace
