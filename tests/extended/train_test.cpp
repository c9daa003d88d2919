// orvellacite-train: a model from synthetic annotated genes that finds
// them again, and the errors for unusable input.
#include <gtest/gtest.h>

#include <random>

#include "extended/model.h"
#include "support/files.h"
#include "support/genbank_text.h"
#include "support/process.h"

namespace {

// The output order matters to a test that expects the GFF header at the very beginning of the
// text.
struct ToolRun {
    int status;
    std::string output;  // standard output, then standard error
};

// The tool is taken from the build's binary directory and run in the current directory, so the
// tests pass full paths for their files.
ToolRun run_tool(const std::string& tool, const std::vector<std::string>& args) {
    orv_test::Result r = orv_test::run(orv_test::fs::path(ORV_BIN_DIR) / tool, args, orv_test::fs::current_path(), {});
    return {r.status, r.out + r.err};
}


// An entry of `genes` two-exon genes on alternating strands in random
// non-coding DNA; coding DNA is drawn from a few codons.
std::string synthetic_entry(int genes, unsigned seed, std::string* fasta = nullptr) {
    // The same seed gives the same entry, so the counts the tests expect are stable.
    std::mt19937 rng(seed);
    // No stop codon is in the list, so the only one in a gene's frame is the TAA added at its end.
    const char* codons[] = {"GCC", "GAG", "AAG", "CTG", "GGC", "CAG", "ATC", "GAC"};
    auto random_dna = [&](int n) {
        std::string s;
        // A and T are each listed twice, which makes this DNA two thirds A and T and sets it apart
        // from the coding codons.
        for (int k = 0; k < n; ++k) s += "AATTGC"[rng() % 6];
        return s;
    };
    auto rc = [](std::string s) {
        std::reverse(s.begin(), s.end());
        // Handles capital A, C, G and T only; whatever is not A, T or G becomes G.
        for (char& c : s) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : 'G';
        return s;
    };
    std::string seq = random_dna(500), features;
    for (int g = 0; g < genes; ++g) {
        std::string e1 = "ATG", e2;
        for (int k = 0; k < 60; ++k) e1 += codons[rng() % 8];
        for (int k = 0; k < 60; ++k) e2 += codons[rng() % 8];
        e2 += "TAA";
        std::string intron = "GTAAGT" + random_dna(150) + "TTTCAG";
        std::string gene = e1 + intron + e2;
        // Taken before the gene is appended, so it is the 1-based position of the gene's first
        // base. The first gene has a = 501, b1 = 683, a2 = 683 + 162 + 1 = 846 and b = 501 + 528 -
        // 1 = 1028.
        long a = static_cast<long>(seq.size()) + 1;
        long b1 = a + static_cast<long>(e1.size()) - 1, a2 = b1 + static_cast<long>(intron.size()) + 1;
        long b = a + static_cast<long>(gene.size()) - 1;
        std::string loc = "join(" + std::to_string(a) + ".." + std::to_string(b1) + "," + std::to_string(a2) + ".." +
                          std::to_string(b) + ")";
        // Once the gene is reversed, e2 comes first on the forward strand, so the join lists its
        // range before that of e1. For the second gene, with a = 1829, this gives 1829..2011 and
        // 2174..2356.
        if (g % 2) {
            gene = rc(gene);
            loc = "complement(join(" + std::to_string(a) + ".." + std::to_string(a + static_cast<long>(e2.size()) - 1) +
                  "," + std::to_string(a + static_cast<long>(e2.size() + intron.size())) + ".." + std::to_string(b) + "))";
        }
        seq += gene;
        features += "     CDS             " + loc + "\n                     /translation=\"M\"\n";
        seq += random_dna(800);
    }
    if (fasta) *fasta = ">SYN\n" + seq + "\n";
    // The length in the LOCUS line and the sequence block need the finished sequence, so the entry
    // is put together last.
    return "LOCUS       SYN  " + std::to_string(seq.size()) + " bp    DNA\nFEATURES             Location/Qualifiers\n" +
           features + genbank_origin(seq);
}

// Trains on the annotated entry, then predicts on the same DNA as plain FASTA, so the genes found
// come from the model and not from the annotation.
TEST(ExtendedTrain, ModelFindsItsTrainingGenes) {
    orv_test::TempDir dir;
    std::string fasta;
    orv_test::write_file((dir / "syn.gb").string(), synthetic_entry(16, 3, &fasta));
    orv_test::write_file((dir / "syn.fa").string(), fasta);
    auto r = run_tool("orvellacite-train", {"--order", "2", "--out", (dir / "syn.model").string(), (dir / "syn.gb").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    // Every gene has one intron, so both counts must equal the 16 genes made.
    EXPECT_NE(r.output.find("used 16"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("introns 16"), std::string::npos) << r.output;
    extended::Model m;
    std::string error;
    ASSERT_TRUE(extended::load_model((dir / "syn.model").string(), m, error)) << error;
    EXPECT_EQ(m.order, 2);

    auto p = run_tool("orvellacite-train", {"--predict", (dir / "syn.model").string(), (dir / "syn.fa").string()});
    ASSERT_EQ(p.status, 0) << p.output;
    EXPECT_EQ(p.output.rfind("##gff-version 3\n", 0), 0u);
    // Most genes come back whole: both exons exact.
    std::string gb = orv_test::read_file((dir / "syn.gb").string());
    int exact = 0;
    // Reads the true exons back from the entry. Searching for join( also finds the genes inside
    // complement(...), and the first closing bracket ends the join in both cases.
    for (std::size_t at = gb.find("join("); at != std::string::npos; at = gb.find("join(", at + 1)) {
        std::size_t end = gb.find(')', at);
        std::string parts = gb.substr(at + 5, end - at - 5);
        // For 501..683,846..1028 these are 3, 8 and 12; the second search begins at the comma so
        // that it does not find the first pair of dots again.
        std::size_t dots = parts.find(".."), comma = parts.find(','), dots2 = parts.find("..", comma);
        // The tabs on both sides match whole start and end columns, so 501 cannot match inside a
        // longer number.
        std::string e1 = "\t" + parts.substr(0, dots) + "\t" + parts.substr(dots + 2, comma - dots - 2) + "\t";
        std::string e2 = "\t" + parts.substr(comma + 1, dots2 - comma - 1) + "\t" + parts.substr(dots2 + 2) + "\t";
        // A gene counts only if both exons have exact ends; the comparison adds 1 or 0.
        exact += p.output.find(e1) != std::string::npos && p.output.find(e2) != std::string::npos;
    }
    EXPECT_GE(exact, 12) << p.output;
}

TEST(ExtendedTrain, ErrorsForUnusableInput) {
    orv_test::TempDir dir;
    std::string head = "LOCUS       BAD  120 bp    DNA\nFEATURES             Location/Qualifiers\n";
    std::string dna = std::string(60, 'A') + std::string(60, 'C');
    orv_test::write_file((dir / "none.gb").string(), head + genbank_origin(dna));
    // One CDS of 10 bases, which is not whole codons, and one pseudogene: the refusal must count
    // each under its own reason.
    orv_test::write_file((dir / "bad.gb").string(), head + "     CDS             1..10\n                     /translation=\"M\"\n" +
                                               "     CDS             1..9\n                     /pseudo\n" + genbank_origin(dna));
    orv_test::write_file((dir / "few.gb").string(), synthetic_entry(3, 5));
    // Only a first line with another version number, enough for --predict to refuse it before it
    // needs anything else.
    orv_test::write_file((dir / "model").string(), "orvellacite-model 9\n");
    // Status 2 is for a command line that cannot be used and 1 for input that fails once it is
    // read. Order 8 is a valid value that three genes cannot support, while 9 is refused as a
    // value.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--out", (dir / "m").string(), (dir / "none.gb").string()}, 1, "no CDS features"},
        {{"--out", (dir / "m").string(), (dir / "bad.gb").string()}, 1, "no usable CDS (2 read: 1 pseudogenes, 0 held out, 0 partial, 1 not a multiple of 3"},
        {{"--order", "8", "--out", (dir / "m").string(), (dir / "few.gb").string()}, 1, "too few genes for order 8"},
        {{"--order", "1", "--out", (dir / "m").string(), (dir / "few.gb").string()}, 1, "too few introns"},
        {{"--out", (dir / "m").string(), (dir / "missing.gb").string()}, 1, "cannot open"},
        {{"--out", (dir / "m").string()}, 2, "no input file"},
        {{(dir / "few.gb").string()}, 2, "no model file to write"},
        {{"--order", "9", "--out", (dir / "m").string(), (dir / "few.gb").string()}, 2, "bad value '9'"},
        {{"--holdout", "SYN:5", "--out", (dir / "m").string(), (dir / "few.gb").string()}, 2, "expected ENTRY or ENTRY:FIRST-LAST"},
        {{"--predict", (dir / "model").string(), (dir / "few.gb").string()}, 1, "version '9' is not supported"},
        {{"--predict", (dir / "model").string(), "--without", "sites,frames", (dir / "few.gb").string()}, 2,
         "--without sites,frames: expected a comma list of sites, lengths, partial, reverse"},
        {{"--without", "sites", "--out", (dir / "m").string(), (dir / "few.gb").string()}, 2, "go with --predict MODEL"},
        {{"--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{"--help"}, 0, "usage: orvellacite-train"},
        {{"--version"}, 0, "orvellacite-train 0.1.0 (model format 1)"},
    };
    for (const auto& c : cases) {
        auto r = run_tool("orvellacite-train", c.args);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // Every case with --out names this same path, so one check at the end shows that no failed run
    // left a model behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "m"));
}

}  // namespace
