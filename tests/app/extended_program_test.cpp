// The program with --extended, headless, driven by key scripts: the
// extended analysis on both strands of a user sequence and over a bank
// list, on the faithful screen layout and in EXONS.RES; its command line and
// a model that cannot be read.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "app/program.h"
#include "extended/report.h"
#include "platform/datadir.h"
#include "platform/platform.h"
#include "sequence/translate.h"
#include "support/files.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/text.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

// The bundled model is read from the source tree, so expected results are computed in the test
// process itself.
const fs::path DATA = fs::path(ORV_SOURCE_DIR) / "data";

// The default arguments serve the analysis tests; the command-line test passes its own list in
// place of "--extended".
Result run_extended(const fs::path& drive_c, const std::string& keys, std::vector<std::string> args = {"--extended"}) {
    return run_program(drive_c, keys, {}, args);
}



// A load failure is recorded with EXPECT, as ASSERT cannot be used in a function that returns a
// value. The caller then goes on with whatever model it gets.
extended::Model bundled_model() {
    extended::Model model;
    std::string error;
    EXPECT_TRUE(extended::load_model((DATA / "extended.model").string(), model, error)) << error;
    return model;
}

// "a-b,c-d; e-f": the genes' exons as the screen lists them.
std::string screen_list(const std::vector<extended::Gene>& genes) {
    // The separator is chosen before each exon: a comma inside a gene, "; " before the first exon
    // of a later gene, nothing at the very start. Exons 10-20 and 30-40, then a gene 50-60, give
    // "10-20,30-40; 50-60".
    std::string out;
    for (std::size_t g = 0; g < genes.size(); ++g)
        for (std::size_t k = 0; k < genes[g].exons.size(); ++k)
            out += (k ? "," : g ? "; " : "") + std::to_string(genes[g].exons[k].first) + "-" +
                   std::to_string(genes[g].exons[k].last);
    return out;
}

}  // namespace

// Runs the program, then repeats the analysis in this process and holds the results file and both
// screenshots to it. The two passes are also checked against one prediction over both strands.
TEST(ExtendedProgram, UserSequenceOnBothStrands) {
    TempDir drive;
    install_data(drive.path);
    copy_example("ltbtnf.seq", drive.path);
    // The first Esc leaves the direct strand's screen for the inverted one, so each shot is taken
    // before the Esc that ends its screen.
    Result r = run_extended(drive.path, "Enter text:ltbtnf.seq Enter shot:direct Esc shot:inverted Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> s = sections(read_file(drive / "EXONS.RES"));
    ASSERT_EQ(s.size(), 2u);

    // The genes of both strands of one prediction over the sequence read.
    const std::string seq = letters_of(read_file(drive / "ltbtnf.seq"));
    const extended::Model model = bundled_model();
    // This one call returns genes of both strands, marked by their strand field; the two passes
    // below must share them out without loss or repeats.
    const std::vector<extended::Gene> genes = extended::predict_genes(seq, model);
    const long n = static_cast<long>(seq.size());
    const extended::Pass direct = extended::analyse_pass(seq, model, false);
    // The inverted pass works on the reverse complement, so its positions count from the other end
    // of the sequence read.
    const extended::Pass inverted = extended::analyse_pass(reverse_complement(seq), model, true);
    ASSERT_EQ(direct.genes.size() + inverted.genes.size(), genes.size());
    ASSERT_FALSE(direct.genes.empty());
    ASSERT_FALSE(inverted.genes.empty());
    std::size_t reverse_seen = 0;
    // Walks backwards because the last reverse gene on the sequence comes first in the inverted
    // pass. Position p becomes n + 1 - p, which also swaps an exon's ends: with n = 1000, exon
    // 201-300 is shown as 701-800.
    for (auto g = genes.rbegin(); g != genes.rend(); ++g) {
        if (g->strand != '-') continue;
        const extended::Gene& shown = inverted.genes.at(reverse_seen++);
        ASSERT_EQ(shown.exons.size(), g->exons.size());
        EXPECT_EQ(shown.exons.front().first, n + 1 - g->exons.back().last);
        EXPECT_EQ(shown.exons.back().last, n + 1 - g->exons.front().first);
    }

    EXPECT_EQ(s[0], with_crlf(extended::user_pass_header("LTBTNF.SEQ", false) + extended::pass_report(direct)));
    EXPECT_EQ(s[1], with_crlf(extended::user_pass_header("LTBTNF.SEQ", true) + extended::pass_report(inverted)));
    // The faithful readers' patterns: region lines and one gene block a gene.
    int regions = 0, blocks = 0;
    // Both searches resume one character past the last hit; restarting at the hit itself would
    // find it again and loop forever.
    std::size_t at = 0;
    while ((at = s[0].find(" Assembled gene:\r\n", at)) != std::string::npos) ++blocks, ++at;
    for (std::size_t p = 0; (p = s[0].find("   Gene ", p)) != std::string::npos; ++p) ++regions;
    EXPECT_EQ(blocks, static_cast<int>(direct.genes.size()));
    std::size_t exons = 0;
    for (const auto& g : direct.genes) exons += g.exons.size();
    // Region lines are counted per exon, whereas the assembled blocks above are counted per gene.
    EXPECT_EQ(regions, static_cast<int>(exons));

    struct Shot {
        const char* name;
        const extended::Pass* pass;
    } shots[] = {{"direct", &direct}, {"inverted", &inverted}};
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        std::vector<std::string> lines = shot_lines(drive.path, shot.name);
        for (const char* row : {" Frame Maps:", " Exon debug info:", " Possible coding regions:", " Possible gene:",
                                " Coding regions data:", " Resulted aminoacid sequence:"})
            EXPECT_GE(find_line(lines, row), 0) << row;
        // Looks for no more than the first 40 characters of the list, so the test says nothing
        // about how the screen continues a longer one.
        EXPECT_GE(find_line(lines, std::string(" Assembled gene:") + screen_list(shot.pass->genes).substr(0, 40)), 0);
        const auto& first = shot.pass->genes.front().exons.front();
        char start[32];
        // The number is right-aligned in five columns, so 411 is preceded by two padding spaces
        // besides the two in the format.
        std::snprintf(start, sizeof start, " Start:  %5ld", first.first);
        EXPECT_GE(find_line(lines, start), 0) << start;
        // The proteins fill the two rows after the heading.
        const std::string protein = extended::gene_protein(*shot.pass, shot.pass->genes.front());
        EXPECT_GE(find_line(lines, protein.substr(0, 60)), 0);
    }
}

// Covers the edges of the reader: letters without a gene, no letters at all, and more letters than
// it keeps. A null length marks the case in which no pass runs.
TEST(ExtendedProgram, ShortEmptyAndOverlongSequences) {
    struct Case {
        const char* name;
        std::string letters;
        const char* length;  // as the heading shows it
    } cases[] = {
        {"no gene", std::string(60, 'A'), "(length 60)"},
        {"no letters", "", nullptr},
        {"beyond the reader's limit", "", "(length 9998)"},
    };
    // Longer than the reader keeps: the example twice over.
    {
        // Filled in after the table because the letters come from a file. The heading must show
        // the 9998 letters kept, not the doubled length.
        std::string ltbtnf = letters_of(read_file(fs::path(ORV_SOURCE_DIR) / "examples" / "ltbtnf.seq"));
        cases[2].letters = ltbtnf + ltbtnf;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir drive;
        install_data(drive.path);
        write_file(drive / "x.seq", ">x\n" + c.letters + "\n");
        Result r = run_extended(drive.path, "Enter text:x.seq Enter shot:direct Esc shot:inverted Esc");
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> s = sections(read_file(drive / "EXONS.RES"));
        // Both strands get a section even when no letters were read, since the headers are written
        // regardless.
        ASSERT_EQ(s.size(), 2u);
        std::vector<std::string> lines = shot_lines(drive.path, "direct");
        if (!c.length) {  // no pass at all: the headers alone
            EXPECT_EQ(s[0], with_crlf(extended::user_pass_header("X.SEQ", false)));
            continue;
        }
        EXPECT_GE(find_line(lines, c.length), 0);
        // Sixty letters single out the case without a gene. What remains is the overlong one,
        // where a gene must still be found in the part kept.
        if (c.letters.size() == 60) {
            EXPECT_EQ(s[0], with_crlf(extended::user_pass_header("X.SEQ", false) +
                                      " Can't reveal exact coding regions..\n"));
            EXPECT_GE(find_line(lines, " Can't reveal exact coding regions.."), 0);
        } else {
            EXPECT_NE(s[0].find(" Assembled gene:"), std::string::npos);
        }
    }
}

// Plays the same keys with and without --extended. Sections of the two runs then pair up by index
// and must agree in their headers, while the bodies may differ.
TEST(ExtendedProgram, BankRun) {
    TempDir drive;
    install_data(drive.path);
    fs::copy(fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK", drive / "GENBANK");
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / "examples" / "bank.nom", drive / "bank.nom");
    const std::string keys = "Down Enter text:bank.nom Enter Enter Enter Enter Enter Enter";
    ASSERT_EQ(run_program(drive.path, keys).status, 0);
    // Read before the second run, which writes its results to the same EXONS.RES.
    std::vector<std::string> faithful = sections(read_file(drive / "EXONS.RES"));
    Result r = run_extended(drive.path, keys);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> ext = sections(read_file(drive / "EXONS.RES"));
    ASSERT_EQ(ext.size(), faithful.size());
    ASSERT_FALSE(ext.empty());
    int genes = 0;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        SCOPED_TRACE(i);
        // The pattern is 11 characters long: seven asterisks and two line ends. It matches the run
        // closing the header, because the asterisks that open it are followed by a space. The sum
        // is thus the offset where the body starts.
        const std::size_t header = faithful[i].find("*******\r\n\r\n") + 11;
        EXPECT_EQ(ext[i].substr(0, header), faithful[i].substr(0, header));
        long entry = 0;
        // Takes the entry number back out of the printed header, so that the expected header can
        // be rebuilt for that entry.
        ASSERT_EQ(std::sscanf(ext[i].c_str(), "\r\n******** Orvellacite Bank SEQ %ld", &entry), 1);
        EXPECT_EQ(ext[i].substr(0, header), with_crlf(extended::bank_pass_header(entry, "BANK.NOM")));
        const std::string body = ext[i].substr(header);
        EXPECT_TRUE(body.rfind(" Best possible coding regions with aminoacid sequences:\r\n", 0) == 0 ||
                    body == " Can't reveal exact coding regions..\r\n")
            << body;
        for (std::size_t p = 0; (p = body.find(" Assembled gene:\r\n", p)) != std::string::npos; ++p) ++genes;
    }
    // An entry without a gene is acceptable, but if none had one the loop would pass without
    // having checked a single assembled gene.
    EXPECT_GT(genes, 0);
}

TEST(ExtendedProgram, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"--extended", "--extended"}, 2},
        {{"--extended", "ltbtnf.seq"}, 2},
        {{"--evidence", "--extended"}, 2},
        {{"--extended", "--help"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        TempDir drive;
        install_data(drive.path);
        // Stands in for results of an earlier run; a refused command line must not empty or
        // replace them.
        write_file(drive / "EXONS.RES", "earlier results");
        Result r = run_extended(drive.path, "Esc", c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find("usage: orvellacite [--help | --version | --extended]"), std::string::npos) << r.err;
        EXPECT_EQ(read_file(drive / "EXONS.RES"), "earlier results");
    }
    // This folder has no data installed, so help has to work without it.
    TempDir drive;
    Result help = run_extended(drive.path, "", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("  --extended "), std::string::npos) << help.out;
}

// Runs the program's entry point in a forked child, where the data folder can be pointed at one
// with a missing or truncated model without changing the test process. It must end with status 1
// before anything is shown or written.
TEST(ExtendedProgram, ModelThatCannotBeRead) {
    const std::string model = read_file(DATA / "extended.model");
    struct Case {
        const char* name;
        std::string text;  // empty: no model file
    } cases[] = {
        {"missing", ""},
        {"cut short", model.substr(0, model.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir drive, data;
        install_data(drive.path);
        if (!c.text.empty()) write_file(data / "extended.model", c.text);
        // Text still buffered at the fork would exist in both processes and could be printed
        // twice.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            platform::Settings s;
            s.display = "headless";
            s.keys = "shot:menu Esc";
            s.shots = (drive / "shots").string();
            // Drives are indexed by letter, so C is entry 2.
            s.drives['C' - 'A'] = drive.path.string();
            platform::init(s);
            platform::set_data_dir(data.path.c_str());
            app::ProgramOptions options;
            options.extended = true;
            // _exit keeps the child from returning into the test runner and from running the
            // TempDir destructors, which would delete folders the parent still has to inspect.
            _exit(app::run_program(options));
        }
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        // A child killed by a signal fails here, so a crash cannot pass for a refusal.
        ASSERT_TRUE(WIFEXITED(wstatus));
        EXPECT_EQ(WEXITSTATUS(wstatus), 1);
        EXPECT_FALSE(fs::exists(drive / "EXONS.RES"));  // refused before start-up
        // "shot:menu" is the first key of the script, so this file would exist had the program got
        // as far as reading keys.
        EXPECT_FALSE(fs::exists(drive / "shots" / "menu.txt"));
    }
}
