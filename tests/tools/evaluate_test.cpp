// orvellacite-evaluate: the hit measures on two genes whose own protein is
// the dictionary, one on each strand.
#include <gtest/gtest.h>

#include "sequence/translate.h"
#include "tool_run.h"

using namespace tools_test;

namespace {

// Sense codons with their amino acids.
const char* kCodons[][2] = {{"GCT", "A"}, {"GTC", "V"}, {"CTG", "L"}, {"ATC", "I"}, {"TGC", "C"}, {"CCA", "P"},
                            {"TTC", "F"}, {"TGG", "W"}, {"GAT", "D"}, {"AAC", "N"}, {"CAC", "H"}, {"AGC", "S"},
                            {"CGT", "R"}, {"GGA", "G"}, {"ACA", "T"}, {"AAG", "K"}, {"CAG", "Q"}, {"TAC", "Y"}};

struct Gene {
    std::string dna, protein;  // the CDS with its stop codon, and its translation
};

// Builds a gene of `codons` codons, counting the ATG but not the stop: 120 give 363 bases and 120
// amino acids. The seed is carried on by reference, so each gene and flank continues one sequence
// of numbers that is the same on every run.
Gene make_gene(unsigned& seed, int codons) {
    Gene g{"ATG", "M"};
    for (int k = 0; k < codons - 1; ++k) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. 18 is the number of rows in kCodons and must change with it.
        const auto& c = kCodons[(seed >> 16) % 18];
        g.dna += c[0];
        g.protein += c[1];
    }
    g.dna += "TAA";
    return g;
}

// Filler bases around the genes, drawn from the same running seed.
std::string flank(unsigned& seed, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) {
        seed = seed * 1103515245u + 12345u;
        s += "ACGT"[(seed >> 16) & 3];
    }
    return s;
}

}  // namespace

// Puts both genes into one sequence, writes it as a GenBank entry and makes the dictionary from
// their two proteins. The evaluator then lists the genes, measures hits alone, runs the full
// analysis, and is last called in two ways that must fail.
TEST(Evaluate, OwnProteinsHitEveryInFrameWindowOnBothStrands) {
    TempDir dir("evaluate_hits");
    unsigned seed = 11;
    Gene a = make_gene(seed, 120), b = make_gene(seed, 90);
    std::string seq = flank(seed, 300);
    // GenBank positions count from 1 and include both ends: after the flank of 300, gene a covers
    // 301..663.
    long a_first = static_cast<long>(seq.size()) + 1;
    seq += a.dna + flank(seed, 400);
    long b_first = static_cast<long>(seq.size()) + 1;
    // Gene b lies on the other strand, but its range still counts along the written one: 300 + 363
    // + 400 bases come before it, so it covers 1064..1336 inside complement().
    seq += reverse_complement(b.dna) + flank(seed, 300);
    auto range = [](long first, const Gene& g) {
        return std::to_string(first) + ".." + std::to_string(first + static_cast<long>(g.dna.size()) - 1);
    };
    std::string gb = "LOCUS       PAIR    " + std::to_string(seq.size()) + " bp    DNA\nFEATURES             Location/Qualifiers\n";
    gb += "     CDS             " + range(a_first, a) + "\n                     /gene=\"geneA\"\n                     /translation=\"" +
          a.protein + "\"\n";
    gb += "     CDS             complement(" + range(b_first, b) + ")\n                     /gene=\"geneB\"\n" +
          "                     /translation=\"" + b.protein + "\"\nORIGIN\n";
    for (std::size_t i = 0; i < seq.size(); i += 60) gb += "     " + std::to_string(i + 1) + " " + seq.substr(i, 60) + "\n";
    gb += "//\n";
    write_file(dir / "pair.gb", gb);
    write_file(dir / "proteins.fasta", ">a\n" + a.protein + "\n>b\n" + b.protein + "\n");
    // Stops the test on failure, since the later runs read this dictionary.
    ASSERT_EQ(run_tool("orvellacite-mkdict", {"--out", dir / "dict.wrk", dir / "proteins.fasta"}).status, 0);

    ToolRun list = run_tool("orvellacite-evaluate", {"--list", "--genes", dir / "pair.gb"});
    ASSERT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("PAIR:geneA\t\t+\t1 exon(s)"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("PAIR:geneB\t\t-\t1 exon(s)"), std::string::npos) << list.output;

    ToolRun r = run_tool("orvellacite-evaluate", {"--dict", dir / "dict.wrk", "--genes", dir / "pair.gb", "--hits-only"});
    ASSERT_EQ(r.status, 0) << r.output;
    // 120 and 90 codons without the stop: 115 and 85 in-frame windows of six codons.
    EXPECT_NE(r.output.find("genes: 2,"), std::string::npos) << r.output;
    // The dictionary was made from these same proteins, so every in-frame window is found and the
    // share is exactly one.
    EXPECT_NE(r.output.find("coding in frame 1.000"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("(windows 200,"), std::string::npos) << r.output;

    // The analysis passes, with the bundled matrices, in two processes.
    ToolRun pass = run_tool("orvellacite-evaluate", {"--dict", dir / "dict.wrk", "--data", ORV_SOURCE_DIR "/data", "--genes",
                                                     dir / "pair.gb", "--jobs", "2", "--per-gene"});
    ASSERT_EQ(pass.status, 0) << pass.output;
    // Only the presence of the gene and of the summary line is checked here, not the values.
    EXPECT_NE(pass.output.find("PAIR:geneB"), std::string::npos) << pass.output;
    EXPECT_NE(pass.output.find("gene CC averaged over genes"), std::string::npos) << pass.output;

    // A dictionary that does not exist ends with status 1, while a call without --genes ends with
    // 2.
    ToolRun bad = run_tool("orvellacite-evaluate", {"--dict", dir / "missing.wrk", "--genes", dir / "pair.gb", "--hits-only"});
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_EQ(run_tool("orvellacite-evaluate", {"--dict", dir / "dict.wrk"}).status, 2);
}
