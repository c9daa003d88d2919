// The batch tool with evidence: --extended --evidence aligns the proteins
// and --extended --hints reads alignment lines, both finding the annotated
// gene with its support in the GFF3; --evidence alone makes the faithful
// pass read the proteins' dictionary with the records' words where the
// proteins align, byte for byte the one of orvellacite-mkdict --neighbours
// 84 --aligned-to; bad inputs; the same at any --jobs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "sequence/translate.h"
#include "support/files.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

const fs::path DATA = fs::path(ORV_SOURCE_DIR) / "data";
const fs::path EXAMPLES = fs::path(ORV_SOURCE_DIR) / "examples";

// The annotated CDS of examples/ddah.seq (bench/peers/ddah.gb).
const long DDAH_CDS[][2] = {{411, 707}, {827, 926}, {1048, 1121}, {1280, 1399}, {1880, 2029}, {2219, 2335}};

// A line break at the end of the text adds no empty last line, but a carriage return would stay in
// its line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Empty columns between tabs are kept, so column numbers stay right. An empty column after the
// last tab is dropped, which makes the line one field short.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
    return out;
}

std::string example_letters(const std::string& name) {
    // The title line is skipped by starting after the first line break. Without a break, npos + 1
    // wraps to 0 and the whole text is read.
    std::string text = read_file(EXAMPLES / name), letters;
    for (char c : text.substr(text.find('\n') + 1))
        if (std::isalpha(static_cast<unsigned char>(c))) letters.push_back(static_cast<char>(std::toupper(c)));
    return letters;
}

// The expected protein is derived from the sequence and the exon table, so it needs no file of its
// own. The six exons hold 297, 100, 74, 120, 150 and 117 letters, 858 together, which is 286 whole
// codons; the trailing marks that aren't letters, such as a stop, are then removed.
std::string ddah_protein() {
    const std::string seq = example_letters("ddah.seq");
    std::string cds;
    // The table counts from 1 with both ends included, while substr counts from 0: exon 411-707
    // becomes 297 letters from index 410.
    for (const auto& p : DDAH_CDS) cds += seq.substr(p[0] - 1, p[1] - p[0] + 1);
    std::string protein = translate_codons(cds, 0, cds.size());
    while (!protein.empty() && !std::isalpha(static_cast<unsigned char>(protein.back()))) protein.pop_back();
    return protein;
}

// The protein with two residues of every ten changed to another group: the
// gene then holds words two groups away from the protein's.
std::string diverged(std::string protein) {
    // Indexes 3, 5, 13, 15 and so on become W, or C where a W stood already, so each chosen
    // residue really changes while the length stays the same.
    for (size_t k = 0; k < protein.size(); k++)
        if (k % 10 == 3 || k % 10 == 5) protein[k] = protein[k] == 'W' ? 'C' : 'W';
    return protein;
}

// Folders of PATH are tried in order and the first match wins. An empty result means the program
// isn't installed, and callers then leave out the check that needs it.
fs::path find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && fs::exists(fs::path(dir) / name)) return fs::path(dir) / name;
    return {};
}

// A folder with the records ddah and svf in genome.fa, the ddah protein and
// one that matches nowhere in proteins.fa.
struct Fixture {
    TempDir d;
    Fixture() {
        // The record titles matter: ddah_lines() and the hint lines look for the name ddah. The 80
        // W's are the protein behind the expected "1 of 2 proteins matched nothing".
        d.write("genome.fa", ">ddah\n" + example_letters("ddah.seq") + "\n>svf\n" + example_letters("svf.seq") + "\n");
        d.write("proteins.fa", ">ddah_protein\n" + ddah_protein() + "\n>nowhere\n" + std::string(80, 'W') + "\n");
    }
    // The output names are fixed, so each call overwrites the files of the one before. Read
    // outputs() before the next call if its text is needed later. The input file goes last, after
    // the extra options.
    Result extended(std::vector<std::string> args) {
        std::vector<std::string> all = {"--extended", "--records", "--data", DATA.string(), "--out", "out.res",
                                        "--gff3", "out.gff3", "--proteins", "out.faa"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back("genome.fa");
        return run_batch(all, d.path);
    }
    // The three files are joined so that one string comparison covers a whole run.
    std::string outputs() { return read_file(d / "out.res") + read_file(d / "out.gff3") + read_file(d / "out.faa"); }
};

// The lines of `type` of record ddah's first gene.
std::vector<std::vector<std::string>> ddah_lines(const std::string& gff3, const std::string& type) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : lines_of(gff3)) {
        std::vector<std::string> f = fields(line);
        // The dot after g1 keeps out genes such as ddah.g10. The size test comes first, so comment
        // lines and short lines are never indexed past their end.
        if (f.size() == 9 && f[0] == "ddah" && f[2] == type && f[8].find("ddah.g1.") != std::string::npos) out.push_back(f);
    }
    return out;
}

// The ddah gene has the annotated exons; its lines say what supports them;
// a GFF3 reader validates the file and translates it.
void expect_supported_gene(const Fixture& f, const std::string& evidence) {
    // This reads the out.gff3 left by the latest run in the folder, so call it right after the run
    // it should judge.
    const std::string gff3 = read_file(f.d / "out.gff3");
    auto cds = ddah_lines(gff3, "CDS");
    // The count must be asserted, not just expected, as the loop indexes the six rows of DDAH_CDS
    // with it.
    ASSERT_EQ(cds.size(), 6u) << gff3;
    for (size_t k = 0; k < cds.size(); k++) {
        // GFF3 start and end also count from 1 with both ends included, so they compare with the
        // table unchanged.
        EXPECT_EQ(std::stol(cds[k][3]), DDAH_CDS[k][0]);
        EXPECT_EQ(std::stol(cds[k][4]), DDAH_CDS[k][1]);
        EXPECT_NE(cds[k][8].find(";support="), std::string::npos) << cds[k][8];
        EXPECT_NE(cds[k][8].find(";evidence=" + evidence), std::string::npos) << cds[k][8];
    }
    auto mrna = ddah_lines(gff3, "mRNA");
    ASSERT_EQ(mrna.size(), 1u);
    // Six exons leave five introns, and all five must have support.
    EXPECT_NE(mrna[0][8].find(";supported_introns=5/5"), std::string::npos) << mrna[0][8];
    // The two outside programs are optional: where one is missing, its check is passed over and
    // the test can still succeed.
    if (fs::path gt = find_program("gt"); !gt.empty()) {
        Result v = run(gt, {"gff3validator", "out.gff3"}, f.d.path, {});
        EXPECT_EQ(v.status, 0) << v.out << v.err;
    }
    if (fs::path gffread = find_program("gffread"); !gffread.empty()) {
        // An index left by an earlier gffread run is removed first, so the program has to index
        // the present genome.fa. Removing a file that isn't there is no error.
        fs::remove(f.d / "genome.fa.fai");
        Result g = run(gffread, {"-g", "genome.fa", "-S", "-y", "ref.faa", "out.gff3"}, f.d.path, {});
        ASSERT_EQ(g.status, 0) << g.err;
        EXPECT_NE(read_file(f.d / "ref.faa").find(">ddah.g1.mRNA"), std::string::npos);
    }
}

}  // namespace

TEST(EvidenceBatch, ProteinsFindTheAnnotatedGeneAtAnyJobs) {
    Fixture f;
    Result r = f.extended({"--evidence", "proteins.fa"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("--evidence proteins.fa: 1 of 2 proteins matched nothing"), std::string::npos) << r.err;
    expect_supported_gene(f, "ddah_protein");
    // The outputs are kept here because the same.fa run below overwrites them; the compressed run
    // is later compared with this copy.
    const std::string one = f.outputs();
    // Proteins are counted one by one, also when titles share their first word.
    f.d.write("same.fa", ">sp\n" + ddah_protein() + "\n>sp\n" + std::string(80, 'W') + "\n");
    Result same = f.extended({"--evidence", "same.fa"});
    EXPECT_NE(same.err.find("--evidence same.fa: 1 of 2 proteins matched nothing"), std::string::npos) << same.err;
    // Gzip-compressed proteins, three threads: the same outputs.
    ASSERT_EQ(run("/bin/sh", {"-c", "gzip -c proteins.fa > proteins.fa.gz"}, f.d.path, {}).status, 0);
    // This run changes both the compression and the number of jobs, so a difference could come
    // from either.
    Result three = f.extended({"--evidence", "proteins.fa.gz", "--jobs", "3"});
    ASSERT_EQ(three.status, 0) << three.err;
    EXPECT_EQ(f.outputs(), one);
    // Without evidence, nothing says support.
    ASSERT_EQ(f.extended({}).status, 0);
    EXPECT_EQ(read_file(f.d / "out.gff3").find("support"), std::string::npos);
}

TEST(EvidenceBatch, HintsFromGff3FindTheAnnotatedGene) {
    Fixture f;
    std::string hints = "##gff-version 3\n";
    for (size_t k = 0; k < 6; k++) {
        // The second column, peer, is the name that expect_supported_gene() looks for as the
        // evidence of each CDS.
        hints += "ddah\tpeer\tCDS\t" + std::to_string(DDAH_CDS[k][0]) + "\t" + std::to_string(DDAH_CDS[k][1]) +
                 "\t.\t+\t.\tID=h" + std::to_string(k) + "\n";
        // An intron fills the gap between two exons: 707 and 827 give 708-826. The guard stops
        // after the fifth exon, since the sixth has no next row to read.
        if (k < 5)
            hints += "ddah\tpeer\tintron\t" + std::to_string(DDAH_CDS[k][1] + 1) + "\t" +
                     std::to_string(DDAH_CDS[k + 1][0] - 1) + "\t.\t+\t.\t.\n";
    }
    f.d.write("hints.gff3", hints);
    Result r = f.extended({"--hints", "hints.gff3"});
    ASSERT_EQ(r.status, 0) << r.err;
    // An empty error stream shows that the hints were used without a warning, such as the one for
    // lines that name no analysed record.
    EXPECT_EQ(r.err, "");
    expect_supported_gene(f, "peer");
    const std::string one = f.outputs();
    ASSERT_EQ(f.extended({"--hints", "hints.gff3", "--jobs", "2"}).status, 0);
    EXPECT_EQ(f.outputs(), one);
}

TEST(EvidenceBatch, FaithfulPassReadsTheDictionaryOfTheProteinsAndEachSequencesAlignedWords) {
    Fixture f;
    // The fixture's proteins are replaced by changed ones, so the gene's own words differ from the
    // protein's and the neighbouring words have work to do.
    f.d.write("proteins.fa", ">ddah_protein\n" + diverged(ddah_protein()) + "\n>nowhere\n" + std::string(80, 'W') + "\n");
    const std::string genome = read_file(f.d / "genome.fa");
    // Only the first record is kept, so the batch run and mkdict align the proteins to the same
    // single sequence.
    f.d.write("ddah.fa", genome.substr(0, genome.find(">svf")));
    std::vector<std::string> common = {"--gff3", "out.gff3", "--proteins", "out.faa", "--out", "out.res"};
    std::string told;
    // Each call overwrites both the output files and told, so a message must be checked before the
    // next call. The outputs are returned as one string for comparison.
    auto batch = [&](std::vector<std::string> args, const std::string& input) {
        args.insert(args.begin(), common.begin(), common.end());
        args.push_back(input);
        Result r = run_batch(args, f.d.path);
        EXPECT_EQ(r.status, 0) << r.err;
        told = r.err;
        return f.outputs();
    };
    const std::string bundled = batch({"--data", DATA.string()}, "ddah.fa");
    const std::string evidence = batch({"--data", DATA.string(), "--evidence", "proteins.fa"}, "ddah.fa");
    // The evidence must change the result. Otherwise the equality with mkdict's dictionary below
    // could hold even if the option did nothing.
    EXPECT_NE(evidence, bundled);
    EXPECT_NE(told.find("--evidence proteins.fa: 1 of 2 proteins matched nothing"), std::string::npos) << told;
    // The same as a run on mkdict's dictionary of the same proteins aligned to the same sequence.
    fs::create_directories(f.d / "dict");
    // The matrices are copied from the bundled data, so the dictionary is the only file in this
    // folder that mkdict makes.
    for (const char* m : {"accep.mat", "donor.mat"}) fs::copy_file(DATA / m, f.d / "dict" / m);
    Result made = run(fs::path(ORV_BIN_DIR) / "orvellacite-mkdict",
                      {"--method", "seen", "--neighbours", "84", "--aligned-to", "ddah.fa", "--out",
                       "dict/PREP16_6.wrk", "proteins.fa"},
                      f.d.path, {});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find("aligned to 1 sequence record(s): 1 of 2 proteins matched"), std::string::npos) << made.out;
    // The space before the 0 matters: without it, a count such as 10 would match too. Some words
    // must be added, or the alignment would go untested.
    EXPECT_EQ(made.out.find(" 0 words added"), std::string::npos) << made.out;
    // This run has no --evidence, so the match must come from the dictionary folder alone.
    EXPECT_EQ(batch({"--data", (f.d / "dict").string()}, "ddah.fa"), evidence);
    // Each record gets its own words: the same at any number of jobs, and from standard input.
    const std::string records = batch({"--records", "--data", DATA.string(), "--evidence", "proteins.fa"}, "genome.fa");
    EXPECT_EQ(batch({"--records", "--data", DATA.string(), "--evidence", "proteins.fa", "--jobs", "4"}, "genome.fa"),
              records);
    EXPECT_NE(told.find("--evidence proteins.fa: 1 of 2 proteins matched nothing"), std::string::npos) << told;
    // These files come from the run with four jobs and are read before the piped run overwrites
    // them. The results file is left out of this comparison.
    const std::string models = read_file(f.d / "out.gff3") + read_file(f.d / "out.faa");
    // A shell is needed for the redirection; the lone dash makes the batch tool read the records
    // from standard input.
    const std::string piped = (fs::path(ORV_BIN_DIR) / "orvellacite-batch").string() + " --records --data " +
                              DATA.string() + " --evidence proteins.fa --out out.res --gff3 out.gff3 --proteins out.faa - < genome.fa";
    ASSERT_EQ(run("/bin/sh", {"-c", piped}, f.d.path, {}).status, 0);
    EXPECT_EQ(read_file(f.d / "out.gff3") + read_file(f.d / "out.faa"), models);
}

TEST(EvidenceBatch, BadEvidenceIsTold) {
    Fixture f;
    // A, C, G and T are also valid amino-acid letters, so this file can only be refused for
    // looking like DNA, not for a bad letter.
    f.d.write("dna.fa", ">x\nACGTACGTTTGACCAGTACGATCGATCGGGCTAGCTAGCTA\n");
    f.d.write("empty.fa", "");
    // This file is well formed but names chr9, which genome.fa doesn't hold. With --extended it
    // brings a warning and status 0; without it the option itself is refused.
    f.d.write("other.gff3", "##gff-version 3\nchr9\tpeer\tCDS\t10\t99\t.\t+\t0\t.\n");
    f.d.write("broken.gff3", "ddah\tpeer\tCDS\t10\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--extended", "--evidence", "dna.fa"}, 2, "--evidence dna.fa: looks like DNA"},
        {{"--evidence", "empty.fa"}, 2, "--evidence empty.fa: no protein sequence"},
        {{"--evidence", "missing.fa"}, 2, "missing.fa"},
        {{"--hints", "other.gff3"}, 2, "--hints weighs the genes of the extended analysis"},
        {{"--extended", "--hints", "broken.gff3"}, 2, "broken.gff3:1:"},
        {{"--extended", "--hints", "other.gff3"}, 0, "--hints other.gff3: no line for any record analysed"},
    };
    // The records are the same in each case, so only the evidence options decide the status and
    // the message.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--data", DATA.string(), "--records", "--out", "out.res"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("genome.fa");
        SCOPED_TRACE(c.args.back());
        Result r = run_batch(args, f.d.path);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
