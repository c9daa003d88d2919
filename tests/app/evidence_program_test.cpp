// The program with --evidence: with --extended the genes of the screen and
// of EXONS.RES are weighed by the proteins' alignments; without, the
// K-tuple analysis reads the dictionary built from the proteins and the
// sequence's words where they align, the same one orvellacite-mkdict
// --neighbours 84 --aligned-to makes; and bad protein files.
#include <gtest/gtest.h>

#include "extended/pass.h"
#include "extended/protein_align.h"
#include "extended/report.h"
#include "sequence/translate.h"
#include "support/files.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/text.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

const fs::path DATA = fs::path(ORV_SOURCE_DIR) / "data";

// The protein of the annotated ddah gene (bench/peers/ddah.gb), translated
// from its CDS parts in the example sequence.
std::string ddah_protein(const std::string& seq) {
    const long parts[][2] = {{411, 707}, {827, 926}, {1048, 1121}, {1280, 1399}, {1880, 2029}, {2219, 2335}};
    std::string cds;
    for (const auto& p : parts) cds += seq.substr(p[0] - 1, p[1] - p[0] + 1);
    std::string protein = translate_codons(cds, 0, cds.size());
    while (!protein.empty() && (protein.back() == '_' || protein.back() == '*')) protein.pop_back();
    return protein;
}

const char* kKeys = "Enter text:ddah.seq Enter Esc Esc";

}  // namespace

TEST(EvidenceProgram, ExtendedGenesAreWeighedByTheProteins) {
    TempDir drive;
    install_data(drive.path);
    copy_example("ddah.seq", drive.path);
    const std::string seq = letters_of(read_file(drive / "ddah.seq"));
    const std::string protein = ddah_protein(seq);
    ASSERT_GT(protein.size(), 200u);
    write_file(drive / "ddah.fa", ">ddah_protein\n" + protein + "\n");
    Result r = run_program(drive.path, kKeys, {}, {"--extended", "--evidence", "ddah.fa"});
    ASSERT_EQ(r.status, 0) << r.err;

    extended::Model model;
    std::string error;
    ASSERT_TRUE(extended::load_model((DATA / "extended.model").string(), model, error)) << error;
    extended::AlignReport report;
    const extended::Hints hints = extended::align_proteins(seq, {{"ddah_protein", protein}}, {}, report);
    ASSERT_EQ(report.matched, 1);
    const extended::Pass direct = extended::analyse_pass(seq, model, false, hints);
    ASSERT_FALSE(direct.genes.empty());
    std::vector<std::string> s = sections(read_file(drive / "EXONS.RES"));
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], with_crlf(extended::user_pass_header("DDAH.SEQ", false) + extended::pass_report(direct)));
    // The gene the evidence supports holds the annotated exons.
    EXPECT_NE(s[0].find("1048"), std::string::npos);
    EXPECT_NE(s[0].find("1121"), std::string::npos);
}

TEST(EvidenceProgram, FaithfulPassReadsTheProteinsDictionary) {
    TempDir drive;
    install_data(drive.path);
    copy_example("ddah.seq", drive.path);
    // Two residues of every ten changed to another group: the gene holds words two groups away from the protein's.
    std::string protein = ddah_protein(letters_of(read_file(drive / "ddah.seq")));
    for (size_t k = 0; k < protein.size(); k++)
        if (k % 10 == 3 || k % 10 == 5) protein[k] = protein[k] == 'W' ? 'C' : 'W';
    write_file(drive / "ddah.fa", ">ddah_protein\n" + protein + "\n");
    Result bundled = run_program(drive.path, kKeys);
    ASSERT_EQ(bundled.status, 0) << bundled.err;
    const std::string bundled_res = read_file(drive / "EXONS.RES");
    Result evidence = run_program(drive.path, kKeys, {}, {"--evidence", "ddah.fa"});
    ASSERT_EQ(evidence.status, 0) << evidence.err;
    const std::string evidence_res = read_file(drive / "EXONS.RES");
    EXPECT_NE(evidence_res, bundled_res);

    Result made = run(fs::path(ORV_BIN_DIR) / "orvellacite-mkdict",
                      {"--method", "seen", "--neighbours", "84", "--aligned-to", "ddah.seq", "--out", "PREP16_6.wrk",
                       "ddah.fa"},
                      drive.path, {});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out.find(" 0 words added"), std::string::npos) << made.out;
    Result from_file = run_program(drive.path, kKeys);
    ASSERT_EQ(from_file.status, 0) << from_file.err;
    EXPECT_EQ(read_file(drive / "EXONS.RES"), evidence_res);
}

TEST(EvidenceProgram, BadProteinFilesAndArguments) {
    TempDir drive;
    install_data(drive.path);
    write_file(drive / "dna.fa", ">x\nACGTACGTTTGACCAGTACGATCGATCGGGCTAGCTAGCTA\n");
    write_file(drive / "empty.fa", "");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--evidence", "dna.fa"}, 2, "looks like DNA"},
        {{"--extended", "--evidence", "empty.fa"}, 2, "no protein sequence"},
        {{"--evidence", "missing.fa"}, 2, "missing.fa"},
        {{"--evidence"}, 2, "usage: orvellacite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        Result r = run_program(drive.path, "Esc", {}, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
