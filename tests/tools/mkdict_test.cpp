// orvellacite-mkdict: the bits it writes for a tiny corpus, read back with
// the analysis's own dictionary test.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <set>

#include "analysis/hexamer.h"
#include "analysis/workspace.h"
#include "analysis/hexamer_bits.h"
#include "support/genbank_text.h"
#include "tool_run.h"

using namespace tools_test;

namespace {

// p1 and p2 share MAGICS; p2's X splits it from AAAAAA; FDNSRA and YEQTKA
// are one hexamer in the reduced alphabet; GGGGGG occurs twice in p5.
const char* kCorpus =
    ">p1 first\nMAGICSW\n"
    ">p2 lower case, a letter outside the alphabet\nmagics\nXAAAAAA\n"
    ">p3\nFDNSRA\n"
    ">p4\nYEQTKA\r\n"
    ">p5\nGGGGGGG\n";

// Packs six amino-acid letters into a bit number. The group table turns each letter into a group
// code, and the codes become four-bit digits with the first letter highest: AAAAAA gives 0x111111
// and MAGICS 0x61F45D, the bits that the layout test below looks for. Letters of one group give
// the same digit, so FDNSRA and YEQTKA are interchangeable as arguments. The length is not
// checked: six characters are read whatever is passed.
std::uint32_t index_of(const char* aa) {
    std::uint8_t c[6];
    // The cast keeps a char with a negative value from becoming a negative table index.
    for (int k = 0; k < 6; ++k) c[k] = hexamer::group_table()[static_cast<unsigned char>(aa[k])];
    return hexamer::index_of(c);
}

// Turns a dictionary file back into the set of its bit numbers. Bit k of byte b, counted from the
// least significant, is number b * 8 + k, so bit 5 of byte 802443 yields 6419549. The whole file
// is scanned, so a stray bit anywhere in it makes a comparison with the expected set fail.
std::set<std::uint32_t> bits_of(const std::string& file) {
    std::string d = read_file(file);
    std::set<std::uint32_t> bits;
    for (std::size_t b = 0; b < d.size(); ++b)
        for (int k = 0; k < 8; ++k)
            if ((static_cast<unsigned char>(d[b]) >> k) & 1) bits.insert(static_cast<std::uint32_t>(b * 8 + k));
    return bits;
}

// Hexamers that agree in all six groups collapse into one entry, so the size of the set can be
// compared with the number of set bits that the tool reports.
std::set<std::uint32_t> bits_for(std::initializer_list<const char*> hexamers) {
    std::set<std::uint32_t> s;
    for (const char* h : hexamers) s.insert(index_of(h));
    return s;
}

}  // namespace

TEST(Mkdict, SeenHexamersGiveExactlyTheirBits) {
    TempDir dir("mkdict_seen");
    write_file(dir / "corpus.fasta", kCorpus);
    struct Case {
        std::vector<std::string> options;
        std::set<std::uint32_t> expected;
    };
    // With no threshold five different hexamers remain. A minimum count of 2 drops AGICSW and
    // AAAAAA but keeps GGGGGG, whose two windows overlap in p5; a minimum of 2 proteins drops that
    // one too, since both windows lie in one protein. FDNSRA passes both limits only because p3
    // and p4 fall on the same bit.
    const Case cases[] = {
        {{}, bits_for({"MAGICS", "AGICSW", "AAAAAA", "FDNSRA", "GGGGGG"})},
        {{"--min-count", "2"}, bits_for({"MAGICS", "FDNSRA", "GGGGGG"})},
        {{"--min-proteins", "2"}, bits_for({"MAGICS", "FDNSRA"})},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--method", "seen", "--out", dir / "dict.wrk"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(dir / "corpus.fasta");
        ToolRun r = run_tool("orvellacite-mkdict", args);
        ASSERT_EQ(r.status, 0) << r.output;
        // 7 + 13 + 6 + 6 + 7 residues: the X of p2 is counted although no expected hexamer
        // contains it, and the carriage return after p4 is not.
        EXPECT_NE(r.output.find("5 proteins, 39 residues"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("density: " + std::to_string(c.expected.size()) + " bits set"), std::string::npos) << r.output;
        // One bit for each value of six four-bit digits: 16777216 bits, or 2097152 bytes, whatever
        // the corpus holds.
        EXPECT_EQ(read_file(dir / "dict.wrk").size(), 2097152u);
        EXPECT_EQ(bits_of(dir / "dict.wrk"), c.expected) << (c.options.empty() ? "" : c.options[0]);
    }
}

// The other bit comparisons get their expected numbers from hexamer::index_of, so they would miss
// a mistake that the tool and that function had in common. The byte offsets here are written out
// as literals and do not depend on it.
TEST(Mkdict, BitPlacementMatchesTheFileLayout) {
    TempDir dir("mkdict_layout");
    write_file(dir / "corpus.fasta", ">a\nMAGICS\n>b\nAAAAAA\n>c\nGGGGGG\n");
    ASSERT_EQ(run_tool("orvellacite-mkdict", {"--out", dir / "dict.wrk", dir / "corpus.fasta"}).status, 0);
    std::string d = read_file(dir / "dict.wrk");
    ASSERT_EQ(d.size(), 2097152u);
    // 0x61F45D is 6419549, which is 802443 * 8 + 5. Comparing the whole byte also shows that its
    // other seven bits are clear.
    EXPECT_EQ(static_cast<unsigned char>(d[802443]), 1u << 5);   // MAGICS
    EXPECT_EQ(static_cast<unsigned char>(d[139810]), 1u << 1);   // AAAAAA
    EXPECT_EQ(static_cast<unsigned char>(d[2097151]), 1u << 7);  // GGGGGG, the last bit
}

TEST(Mkdict, AnalysisReadsTheWrittenDictionary) {
    TempDir dir("mkdict_loader");
    write_file(dir / "corpus.fasta", kCorpus);
    ASSERT_EQ(run_tool("orvellacite-mkdict", {"--out", dir / "dict.wrk", dir / "corpus.fasta"}).status, 0);
    // FRR is a global that outlives this test, so its old value is kept and put back at the end.
    std::FILE* saved = FRR;
    FRR = std::fopen((dir / "dict.wrk").c_str(), "rb");
    ASSERT_NE(FRR, nullptr);
    // Called after each change of FRR, here and at the end, so that answers are not based on the
    // file that was open before.
    st_forget_dictionary();
    // The hits include hexamers that are not in the corpus by letter: MAGICT shares its groups
    // with MAGICS, and FENSKA shares them with FDNSRA. Among the misses, WSCIGA is AGICSW
    // backwards, which shows that the order of the letters counts, and AAAAAG differs from AAAAAA
    // in the last letter only.
    const std::pair<const char*, int> cases[] = {
        {"MAGICS", 1}, {"MAGICT", 1}, {"YEQTKA", 1}, {"FENSKA", 1}, {"AGICSW", 1},
        {"MAGICA", 0}, {"WSCIGA", 0}, {"AAAAAG", 0},
    };
    for (auto [text, hit] : cases) {
        // STRONG_TEST2 takes no argument, so the hexamer reaches it through the globals passed to
        // PERKN_long. This call has to come first for each text.
        PERKN_long(text, P1, KOD_SPROT, MSLED_SPROT2);
        EXPECT_EQ(STRONG_TEST2(), hit) << text;
    }
    std::fclose(FRR);
    FRR = saved;
    st_forget_dictionary();
}

TEST(Mkdict, GzipCorpusGivesTheSameBytes) {
    TempDir dir("mkdict_gzip");
    write_file(dir / "corpus.fasta", kCorpus);
    gzFile gz = gzopen((dir / "corpus.fasta.gz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    gzputs(gz, kCorpus);
    // Closing writes out the buffered data and the gzip trailer, so it must happen before the tool
    // reads the file.
    gzclose(gz);
    ASSERT_EQ(run_tool("orvellacite-mkdict", {"--out", dir / "plain.wrk", dir / "corpus.fasta"}).status, 0);
    ASSERT_EQ(run_tool("orvellacite-mkdict", {"--out", dir / "gz.wrk", dir / "corpus.fasta.gz"}).status, 0);
    EXPECT_EQ(read_file(dir / "plain.wrk"), read_file(dir / "gz.wrk"));
}

TEST(Mkdict, BadArgumentsAndInputs) {
    TempDir dir("mkdict_errors");
    write_file(dir / "corpus.fasta", kCorpus);
    write_file(dir / "empty.fasta", "no header here\n");
    // A well-formed ten-byte gzip header followed by data that cannot be inflated: the low bits of
    // 'g' (0x67) announce block type 3, which deflate reserves. The length is given because the
    // header contains zero bytes, at which a plain C string would end; 18 takes in the literal's
    // final zero as well.
    write_file(dir / "broken.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage", 18));
    const std::string out = dir / "dict.wrk";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 stands for a command line that is refused, status 1 for a file that cannot be read,
    // used or written. The limit of 3024 neighbours, which 3025 just exceeds, is the number of
    // hexamers one or two groups away: 84 + 2940.
    const Case cases[] = {
        {{dir / "corpus.fasta"}, 2, "--out FILE is required"},
        {{"--out", out}, 2, "no protein file given"},
        {{"--out", out, "--colour", dir / "corpus.fasta"}, 2, "unknown option"},
        {{"--out", out, "--fill", "1.5", dir / "corpus.fasta"}, 2, "bad value"},
        {{"--out", out, "--method", "guess", dir / "corpus.fasta"}, 2, "unknown method"},
        {{"--out", out, "--method", "score", dir / "corpus.fasta"}, 2, "needs --genes"},
        {{"--out", out, "--neighbours", "3025", dir / "corpus.fasta"}, 2, "bad value"},
        {{"--out", out, "--neighbours", "-1", dir / "corpus.fasta"}, 2, "bad value"},
        {{"--out", out, "--neighbours", "2", "--method", "score", "--genes", dir / "corpus.fasta", dir / "corpus.fasta"}, 2,
         "--neighbours needs the seen hexamers"},
        {{"--out", out, dir / "missing.fasta"}, 1, "cannot open"},
        {{"--out", out, dir / "empty.fasta"}, 1, "no FASTA record"},
        {{"--out", out, dir / "broken.gz"}, 1, ""},
        {{"--out", dir / "no/such/folder/dict.wrk", dir / "corpus.fasta"}, 1, "cannot write"},
    };
    for (const auto& c : cases) {
        ToolRun r = run_tool("orvellacite-mkdict", c.args);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.output;
        // An empty message is found in any output, so for the broken gzip file only the status is
        // tested.
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    ToolRun help = run_tool("orvellacite-mkdict", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("--method seen"), std::string::npos);
}

// W's best partners in BLOSUM62 are Y (2) and F (1): the group F=Y scores
// 1.5 against W, M -1 and the rest lower, so the likeliest variant of WWWWWW
// at every position turns a W into F=Y, and ties go to the earlier position.
// Beyond 84 come the two-group variants: the likeliest turn two Ws into F=Y,
// all 15 pairs of positions alike, so the earlier pairs come first.
TEST(Mkdict, NeighboursSetTheLikeliestVariants) {
    TempDir dir("mkdict_neighbours");
    write_file(dir / "w.fasta", ">w\nWWWWWW\n");
    // The corpus holds a single hexamer and no variant equals it or another variant, so N
    // neighbours give exactly N + 1 bits.
    const std::pair<const char*, std::set<std::uint32_t>> cases[] = {
        {"0", bits_for({"WWWWWW"})},
        {"1", bits_for({"WWWWWW", "FWWWWW"})},
        {"2", bits_for({"WWWWWW", "FWWWWW", "WFWWWW"})},
    };
    for (const auto& [n, expected] : cases) {
        ToolRun r = run_tool("orvellacite-mkdict", {"--neighbours", n, "--out", dir / "dict.wrk", dir / "w.fasta"});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(bits_of(dir / "dict.wrk"), expected) << n;
    }
    // 84 is every way to change one group: 6 positions times the 14 other groups.
    ToolRun all = run_tool("orvellacite-mkdict", {"--neighbours", "84", "--out", dir / "dict.wrk", dir / "w.fasta"});
    ASSERT_EQ(all.status, 0) << all.output;
    EXPECT_NE(all.output.find("neighbour variants added: 84"), std::string::npos) << all.output;
    // Kept as the base for the deeper cases: 85 and 86 must add one and two bits to this set and
    // remove none.
    const std::set<std::uint32_t> one_group = bits_of(dir / "dict.wrk");
    EXPECT_EQ(one_group.size(), 85u);
    const std::pair<const char*, std::set<const char*>> deeper[] = {
        {"85", {"FFWWWW"}},
        {"86", {"FFWWWW", "FWFWWW"}},
    };
    for (const auto& [n, added] : deeper) {
        std::set<std::uint32_t> expected = one_group;
        for (const char* h : added) expected.insert(index_of(h));
        ToolRun r = run_tool("orvellacite-mkdict", {"--neighbours", n, "--out", dir / "dict.wrk", dir / "w.fasta"});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(bits_of(dir / "dict.wrk"), expected) << n;
    }
    // All of them: every hexamer at most two groups away, each once.
    ToolRun every = run_tool("orvellacite-mkdict", {"--neighbours", "3024", "--out", dir / "dict.wrk", dir / "w.fasta"});
    ASSERT_EQ(every.status, 0) << every.output;
    const std::set<std::uint32_t> bits = bits_of(dir / "dict.wrk");
    // The hexamer itself, its 84 one-group variants, and 15 pairs of positions times 14 * 14
    // replacements. A variant produced twice would leave the total short.
    EXPECT_EQ(bits.size(), 1u + 84u + 2940u);
    const std::uint32_t w = index_of("WWWWWW");
    for (std::uint32_t h : bits) {
        int changed = 0;
        // Compares the numbers digit by digit, six digits of four bits. FFWWWW differs from WWWWWW
        // in the two highest digits and gives 2. The size check alone would not notice a hexamer
        // three groups away that had taken the place of a nearer one.
        for (int shift = 0; shift < 24; shift += 4) changed += ((h >> shift) & 15) != ((w >> shift) & 15);
        EXPECT_LE(changed, 2) << h;
    }
}

TEST(Mkdict, ReportAndWarnings) {
    TempDir dir("mkdict_report");
    // One gene: MAGICSWWWWWW, a stop, then non-coding DNA.
    const std::string seq = "ATGGCTGGTATTTGTTCTTGGTGGTGGTGGTGGTGGTAA"
                            "CTTAGCCTAGGCATCACCTTGATAGCACCTGGACGTTACACAGGTCTCCAAGGCTACGTCATG";
    write_file(dir / "genes.gb", "LOCUS       TINY    " + std::to_string(seq.size()) +
                                     " bp    DNA\nFEATURES             Location/Qualifiers\n"
                                     "     CDS             1..39\n                     /translation=\"MAGICSWWWWWW\"\n" +
                                     genbank_origin(seq));
    // Twelve residues give seven hexamers, all different, and 7 / 16777216 is the density of
    // 4.2e-07 that the warning quotes.
    write_file(dir / "gene.fasta", ">g\nMAGICSWWWWWW\n");
    // Shares no hexamer with the gene in genes.gb, hence the measured share of 0.0000 further
    // down.
    write_file(dir / "other.fasta", ">o\nPPPPPPPPPHHHHHH\n");
    // A, C, G, T and N are amino-acid letters too, so this file can be read as a protein. The tool
    // is expected to warn and still finish with status 0.
    write_file(dir / "dna.fasta", ">d\nACGTTGCAAGTCCGTAGGATCCANNNTTGACGATCGATTGCA\n");
    struct Case {
        std::vector<std::string> args;
        std::vector<const char*> present, absent;
    };
    const std::string genes = dir / "genes.gb";
    // The first two cases pass no --genes and expect estimates; the next two pass it and expect
    // shares measured on the one CDS. The texts in the absent list make sure that a warning is not
    // printed where its condition does not hold.
    const Case cases[] = {
        // Without --genes the proteins' own hexamers all hit, but those of a
        // related protein's gene mostly do not, even with all 84 variants.
        {{dir / "gene.fasta"},
         {"hits expected: 1.0000 of the in-frame coding windows of these proteins' own genes (upper estimate",
          "of those of proteins 90 / 80 / 70 % identical to these (estimate",
          "of the non-coding windows (estimate: random DNA translated)",
          "warning: only 0.34 of the in-frame coding windows of genes of proteins 80 % identical to these will be hits",
          "warning: density 4.2e-07 is far below the bundled dictionary's 0.21: the analysis will find almost nothing"},
         {"looks like DNA"}},
        {{"--neighbours", "84", dir / "gene.fasta"},
         {"0.8750 / 0.6250 / 0.3750 of those of proteins 90 / 80 / 70 % identical",
          "warning: only 0.62 of the in-frame coding windows of genes of proteins 80 % identical to these will be hits"},
         {}},
        {{"--genes", genes, dir / "gene.fasta"},
         {"hits expected: 1.0000 of the in-frame coding windows (measured on 1 CDS of the --genes entries)",
          "of the non-coding windows (measured on"},
         {"below 0.9"}},
        {{"--genes", genes, dir / "other.fasta"},
         {"hits expected: 0.0000 of the in-frame coding windows (measured on 1 CDS",
          "warning: only 0.00 of the in-frame coding windows will be hits (below 0.9)"},
         {}},
        {{dir / "dna.fasta"}, {"the input looks like DNA"}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--method", "seen", "--out", dir / "dict.wrk"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ToolRun r = run_tool("orvellacite-mkdict", args);
        ASSERT_EQ(r.status, 0) << r.output;
        // The report follows the density lines, the status line ends it.
        EXPECT_LT(r.output.find("accepted by the frame maps"), r.output.find("hits expected:")) << r.output;
        // If "hits expected:" were missing, find would return npos, the largest value, and this
        // comparison would fail.
        EXPECT_LT(r.output.find("hits expected:"), r.output.find("wrote ")) << r.output;
        for (const char* text : c.present) EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
        for (const char* text : c.absent) EXPECT_EQ(r.output.find(text), std::string::npos) << text << "\n" << r.output;
    }
}

// A write that fails half-way (a file size limit of 512 KiB, a full device)
// leaves the earlier dictionary as it was.
TEST(Mkdict, FailedWriteKeepsTheEarlierDictionary) {
    TempDir dir("mkdict_full");
    write_file(dir / "corpus.fasta", kCorpus);
    write_file(dir / "dict.wrk", "the earlier dictionary");
    // The tool is started through a shell here because the size limit has to be set in the process
    // that becomes the tool.
    const std::string tool = (orv_test::fs::path(ORV_BIN_DIR) / "orvellacite-mkdict").string();
    // The limit survives exec, and exec also makes the status and the error text the tool's own.
    // The paths are passed as $0, $1 and $2, so special characters in them need no quoting. The
    // dictionary takes 2 MiB, four times the limit.
    orv_test::Result r = orv_test::run("/bin/sh", {"-c", "ulimit -f 1024; exec \"$0\" --out \"$1\" \"$2\"", tool,
                                                    dir / "dict.wrk", dir / "corpus.fasta"},
                                       dir.path, {});
    EXPECT_NE(r.status, 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process without a word from
    // it. A message with the tool's name shows that it handled the failure itself.
    EXPECT_NE(r.err.find("orvellacite-mkdict: "), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir / "dict.wrk"), "the earlier dictionary");
    std::size_t files = 0;
    for (const auto& e : orv_test::fs::directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);  // no temporary file left behind

    // On Linux each write to /dev/full fails with "no space left", which tests the full device
    // without filling one.
    ToolRun full = run_tool("orvellacite-mkdict", {"--out", "/dev/full", dir / "corpus.fasta"});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.output.find("/dev/full: cannot write"), std::string::npos) << full.output;
}
