// The gene structure search on hand-made sequences whose best structure is
// known, on both strands, and the rules every predicted gene keeps.
#include <gtest/gtest.h>

#include <random>

#include "extended/genes.h"
#include "extended/tiny_model.h"
#include "sequence/translate.h"

namespace {

using extended::Gene;
using extended_test::filler;
using extended_test::repeat;

// Exons are pairs of first and last base, 1-based and inclusive on the forward strand, in
// ascending order for genes of either strand. The two flags follow the gene's own reading
// direction, so a '-' gene has its start codon at the right end.
struct Expected {
    char strand;
    std::vector<std::pair<long, long>> exons;
    bool has_start, has_stop;
};

// The size checks are ASSERTs because the loops index got by the sizes of want. A failed one
// leaves only this helper, so the calling test still goes on to its next case.
void expect_genes(const std::vector<Gene>& got, const std::vector<Expected>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t g = 0; g < want.size(); ++g) {
        SCOPED_TRACE("gene " + std::to_string(g + 1));
        EXPECT_EQ(got[g].strand, want[g].strand);
        EXPECT_EQ(got[g].has_start, want[g].has_start);
        EXPECT_EQ(got[g].has_stop, want[g].has_stop);
        ASSERT_EQ(got[g].exons.size(), want[g].exons.size());
        for (std::size_t e = 0; e < want[g].exons.size(); ++e) {
            EXPECT_EQ(got[g].exons[e].first, want[g].exons[e].first);
            EXPECT_EQ(got[g].exons[e].last, want[g].exons[e].second);
        }
        EXPECT_GT(got[g].score, 0);
    }
}

// The same genes on the other strand of the reversed sequence.
std::vector<Expected> mirrored(const std::vector<Expected>& genes, long n) {
    std::vector<Expected> out;
    for (auto it = genes.rbegin(); it != genes.rend(); ++it) {
        // The flags are copied as they are: they are read along the gene, so a gene cut before its
        // stop is still cut before its stop once mirrored.
        Expected m{it->strand == '+' ? '-' : '+', {}, it->has_start, it->has_stop};
        // With n = 133 an exon 41..133 becomes 1..93. Genes and exons are both walked backwards
        // because mirroring reverses their order and expect_genes compares them in ascending
        // order.
        for (auto e = it->exons.rbegin(); e != it->exons.rend(); ++e) m.exons.push_back({n - e->second + 1, n - e->first + 1});
        out.push_back(m);
    }
    return out;
}

const std::string kSingle = "ATG" + repeat("GCC", 30) + "TAA";                       // 96 bases
// The lengths are symmetric, 63 + 72 + 63, so the reverse complement put in the same place has its
// exons at the same coordinates.
const std::string kTwoExons = "ATG" + repeat("GCC", 20) + "GTAAGT" + filler(15) +   // exon 63, intron 72
                              "TTTCAG" + repeat("GCC", 20) + "TAA";                  // exon 63

// filler(10) is 40 bases, so the first gene starts at 41 and kSingle ends at 41 + 96 - 1 = 136. A
// second gene after filler(50) starts at 40 + 96 + 200 + 1 = 337. Each sequence is searched as
// written and reverse complemented.
TEST(ExtendedGenes, KnownStructuresOnBothStrands) {
    struct Case {
        const char* name;
        std::string seq;
        std::vector<Expected> genes;
        double partial = -10;  // log-probability of a cut gene
    } cases[] = {
        {"single exon", filler(10) + kSingle + filler(10), {{'+', {{41, 136}}, true, true}}},
        {"two exons", filler(10) + kTwoExons + filler(10), {{'+', {{41, 103}, {176, 238}}, true, true}}},
        {"cut before its start", repeat("GCC", 29) + "GCG" + "TAA" + filler(10), {{'+', {{1, 93}}, false, true}}},
        {"cut before its stop", filler(10) + "ATG" + repeat("GCC", 30), {{'+', {{41, 133}}, true, false}}},
        {"cut inside its intron", filler(10) + "ATG" + repeat("GCC", 20) + "GTAAGT" + filler(15),
         {{'+', {{41, 103}}, true, false}},
         -2},
        {"two genes", filler(10) + kSingle + filler(50) + kTwoExons + filler(10),
         {{'+', {{41, 136}}, true, true}, {'+', {{337, 399}, {472, 534}}, true, true}}},
        {"one gene on each strand", filler(10) + kSingle + filler(50) + reverse_complement(kTwoExons) + filler(10),
         {{'+', {{41, 136}}, true, true}, {'-', {{337, 399}, {472, 534}}, true, true}}},
        {"no gene", filler(100), {}},
    };
    extended::Model model = extended_test::tiny_model();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One model serves all the cases, so this is set every time; otherwise the -2 of the
        // intron case would carry over into the cases after it.
        model.partial_log_p = c.partial;
        expect_genes(extended::predict_genes(c.seq, model), c.genes);
        SCOPED_TRACE("reverse strand");
        expect_genes(extended::predict_genes(reverse_complement(c.seq), model),
                     mirrored(c.genes, static_cast<long>(c.seq.size())));
    }
}

TEST(ExtendedGenes, PhasesAcrossAnIntron) {
    // Exon 1 ends one base into a codon: exon 2 starts at phase 2.
    std::string seq = filler(10) + "ATG" + repeat("GCC", 20) + "G" + "GTAAGT" + filler(15) + "TTTCAG" + "CC" +
                      repeat("GCC", 20) + "TAA" + filler(10);
    auto genes = extended::predict_genes(seq, extended_test::tiny_model());
    ASSERT_EQ(genes.size(), 1u);
    ASSERT_EQ(genes[0].exons.size(), 2u);
    // Exon 1 has 3 + 60 + 1 = 64 bases from 41, and the intron 72, which puts exon 2 at 177. The
    // lone G needs the two bases CC to complete its codon, and phase counts those bases.
    EXPECT_EQ(genes[0].exons[0].last, 104);
    EXPECT_EQ(genes[0].exons[0].phase, 0);
    EXPECT_EQ(genes[0].exons[1].first, 177);
    EXPECT_EQ(genes[0].exons[1].phase, 2);
}

// Every gene found on seeded random sequences with coding-like stretches:
// a whole CDS is a multiple of 3 from ATG to its stop with no stop inside,
// and its introns are GT/GC..AG, on both strands.
TEST(ExtendedGenes, EveryGeneIsAValidCds) {
    // The engine's output is fixed by the standard and is only reduced with %, not passed through
    // a distribution, so the seed gives the same sequences with every library.
    std::mt19937 rng(7);
    // None of these is a stop codon, so a run of them is open in its own frame. Other frames can
    // still hold stops, such as the TGA in CTG AAG.
    const char* codons[] = {"GCC", "GGC", "CGC", "GAG", "CAG", "GCG", "CTG", "AAG"};
    extended::Model model = extended_test::tiny_model();
    long checked = 0;
    for (int round = 0; round < 150; ++round) {
        std::string seq;
        while (seq.size() < 3000) {
            if (rng() % 2) {
                for (int k = 0; k < 20 + static_cast<int>(rng() % 40); ++k) seq += codons[rng() % 8];
            } else {
                for (int k = 0; k < 30 + static_cast<int>(rng() % 200); ++k) seq += "ACGT"[rng() % 4];
            }
        }
        for (const Gene& g : extended::predict_genes(seq, model)) {
            // Everything below reads the gene on its own strand, so the same checks serve both
            // strands.
            std::string own = g.strand == '+' ? seq : reverse_complement(seq);
            long n = static_cast<long>(seq.size());
            std::vector<std::pair<long, long>> parts;  // own strand, 0-based half-open, transcript order
            for (const auto& e : g.exons)
                parts.push_back(g.strand == '+' ? std::make_pair(e.first - 1, e.last) : std::make_pair(n - e.last, n - e.first + 1));
            // Exons are listed by forward position, so the first one transcribed on '-' is the
            // last in the list. Without this the CDS would be joined in the wrong order.
            if (g.strand == '-') std::reverse(parts.begin(), parts.end());
            std::string cds;
            for (auto [a, b] : parts) cds += own.substr(a, b - a);
            for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
                // A half-open end is also the index of the first intron base, and the two bases
                // before the next part close the intron.
                std::string donor = own.substr(parts[k].second, 2), acceptor = own.substr(parts[k + 1].first - 2, 2);
                EXPECT_TRUE(donor == "GT" || donor == "GC") << donor;
                EXPECT_EQ(acceptor, "AG");
                EXPECT_GE(parts[k + 1].first - parts[k].second, model.intron_min);
            }
            // A gene cut by an end of the sequence may begin or stop inside a codon, so only the
            // intron checks above apply to it.
            if (!g.has_start || !g.has_stop) continue;
            ++checked;
            ASSERT_EQ(cds.size() % 3, 0u);
            EXPECT_EQ(cds.substr(0, 3), "ATG");
            for (std::size_t j = 0; j < cds.size(); j += 3) {
                std::string c = cds.substr(j, 3);
                bool stop = c == "TAA" || c == "TAG" || c == "TGA";
                // One equality states both rules: the last codon must be a stop, and no earlier
                // one may be.
                EXPECT_EQ(stop, j + 3 == cds.size()) << "codon " << j / 3 << " of a gene at " << g.first();
            }
            EXPECT_EQ((g.strand == '+' ? g.exons.front() : g.exons.back()).phase, 0);
        }
    }
    // Keeps the test from passing without having examined enough whole genes.
    EXPECT_GT(checked, 20);
}

TEST(ExtendedGenes, EmptyAndUnknownLetters) {
    extended::Model model = extended_test::tiny_model();
    EXPECT_TRUE(extended::predict_genes("", model).empty());
    EXPECT_TRUE(extended::predict_genes("N", model).empty());
    EXPECT_TRUE(extended::predict_genes(std::string(5000, 'N'), model).empty());
    // Lower case reads as upper case; other letters break codons like N.
    std::string seq = filler(10) + kSingle + filler(10);
    std::string lower = seq;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    expect_genes(extended::predict_genes(lower, model), {{'+', {{41, 136}}, true, true}});
}

}  // namespace

// Each part turned off changes what is found in the way that part explains;
// the default options are the whole analysis. Genes cut by an end are ruled
// out (but where partial is the part) so that none stands in for the gene.
TEST(ExtendedGenes, PartsTurnedOff) {
    extended::Model whole_genes = extended_test::tiny_model();
    whole_genes.partial_log_p = -200;
    extended::Model rare_length = whole_genes;
    // The table is indexed by length itself, and only the single-exon table changes.
    rare_length.single.log_p[96] = -200;  // kSingle's length
    extended::Model bad_gc = whole_genes;
    // This is the second base of the donor window being C (bases count A, C, G, T from 0) after
    // any previous base, so GT donors keep their score.
    for (int prev = 0; prev < 4; ++prev) bad_gc.donor.log_odds[(1 * 4 + prev) * 4 + 1] = -200;
    // Read through, the intron begins GCA AGA and then meets the TAA that opens the filler: 63 + 6
    // + 3 bases, the single exon 41..112 expected while the GC donor is ruled out.
    const std::string gc_intron = "ATG" + repeat("GCC", 20) + "GCAAGA" + filler(15) + "TTTCAG" + repeat("GCC", 20) + "TAA";
    // An argument of true keeps the part and false turns it off, in the field order of
    // PredictOptions.
    auto without = [](bool sites, bool lengths, bool partial, bool reverse) {
        return extended::PredictOptions{sites, lengths, partial, reverse};
    };
    struct Case {
        const char* name;
        std::string seq;
        extended::Model model;
        extended::PredictOptions parts;
        std::vector<Expected> whole, reduced;
    } cases[] = {
        {"partial: a gene cut before its stop", filler(10) + "ATG" + repeat("GCC", 30), extended_test::tiny_model(),
         without(true, true, false, true), {{'+', {{41, 133}}, true, false}}, {}},
        {"reverse: a gene on the reverse strand", filler(10) + reverse_complement(kSingle) + filler(10), whole_genes,
         without(true, true, true, false), {{'-', {{41, 136}}, true, true}}, {}},
        {"lengths: an exon of a length its distribution rules out", filler(10) + kSingle + filler(10), rare_length,
         without(true, false, true, true), {}, {{'+', {{41, 136}}, true, true}}},
        {"sites: an intron whose GC donor the site model rules out", filler(10) + gc_intron + filler(10), bad_gc,
         without(false, true, true, true), {{'+', {{41, 112}}, true, true}}, {{'+', {{41, 103}, {176, 238}}, true, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expect_genes(extended::predict_genes(c.seq, c.model), c.whole);
        // Spelling out empty hints and default options must give the same genes as leaving them
        // out.
        expect_genes(extended::predict_genes(c.seq, c.model, {}, extended::PredictOptions{}), c.whole);
        expect_genes(extended::predict_genes(c.seq, c.model, {}, c.parts), c.reduced);
    }
}
