// Bank entries read as records: the direct-strand pass of each entry is the
// program's bank run, and the comparison takes the entries' CDS.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

// A section without its header line.
std::string body(const std::string& section) {
    // The search starts at index 2, so a line break in the first two characters isn't taken for
    // the end of the header. A section with no later break gives an empty body.
    size_t header_end = section.find("\r\n", 2);
    return header_end == std::string::npos ? "" : section.substr(header_end + 2);
}

// Each test builds its own folder, so files written by one test can't reach another. A failed copy
// throws, which ends the test before it runs a program.
struct BankFolder {
    TempDir d;
    BankFolder() {
        install_data(d.path);
        fs::copy(fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK", d / "GENBANK");
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "examples" / "bank.nom", d / "bank.nom");
    }
};

}  // namespace

TEST(BankEntries, SamePassesAsTheBankRun) {
    BankFolder bank;
    Result r = run_program(bank.d.path, "Down Enter text:bank.nom Enter Enter Enter Enter Enter Enter");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> program = sections(read_file(bank.d / "EXONS.RES"));

    // The batch run writes to b.res, which keeps its results apart from the EXONS.RES of the
    // interactive run.
    r = run_batch({"--data", ".", "--direct-only", "--bank", "GENBANK", "--entries", "bank.nom", "--out",
                   "b.res", "--gff3", "b.gff3"},
                  bank.d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> ours = sections(read_file(bank.d / "b.res"));
    // Both sizes are asserted before the loop, because it uses positions of ours to index program.
    ASSERT_EQ(ours.size(), 5u);
    ASSERT_EQ(program.size(), ours.size());
    for (size_t i = 0; i < ours.size(); i++) {
        SCOPED_TRACE(i);
        // Section 0 must name entry2 and section 4 entry6. The header is checked here because
        // body() drops it from the comparison below.
        EXPECT_NE(ours[i].find("(file entry" + std::to_string(i + 2) + ")"), std::string::npos);
        EXPECT_EQ(body(ours[i]), body(program[i]));
    }
}

TEST(BankEntries, ComparisonAndErrors) {
    BankFolder bank;
    Result r = run_batch({"--data", ".", "--compare", "--bank", "GENBANK", "--entries", "bank.nom", "--overview",
                          "o.svg"},
                         bank.d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string svg = read_file(bank.d / "o.svg");
    size_t lines = 0;
    for (size_t at = svg.find("<line "); at != std::string::npos; at = svg.find("<line ", at + 1)) lines++;
    EXPECT_EQ(lines, 5u);  // one row per entry
    // Rows are named by the entries' LOCUS names.
    EXPECT_NE(svg.find(">M11904</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">entry6</text>"), std::string::npos);
    // The leading line break ties each name to the start of a line. The printed table keeps the
    // entry names, although the drawing uses LOCUS names.
    for (const char* row : {"\nentry2 ", "\nentry6 ", "\ntotal "}) {
        EXPECT_NE(r.out.find(row), std::string::npos) << row << r.out;
    }

    // Each list opens with a count: "2 5 99" announces two entries, 5 and 99, and the message must
    // name the second. Only the folder without a bank expects status 1.
    struct Case {
        std::string list;
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {"2 5 99\n", {"--bank", "GENBANK", "--entries", "l.nom"}, 2, "entry 99"},
        {"0\n", {"--bank", "GENBANK", "--entries", "l.nom"}, 2, "count"},
        {"1 5\n", {"--bank", "data", "--entries", "l.nom"}, 1, "no bank"},
        {"1 5\n", {"--bank", "GENBANK", "--entries", "none.nom"}, 2, "none.nom"},
        {"1 5\n", {"--entries", "l.nom"}, 2, "--bank"},
        {"1 5\n", {"--bank", "GENBANK", "--entries", "l.nom", "--out", "l.nom"}, 2, "is the input l.nom"},
    };
    fs::create_directories(bank.d / "data");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The list is written afresh for each case, as the last one also names it as the output.
        write_file(bank.d / "l.nom", c.list);
        std::vector<std::string> args = {"--data", "."};
        args.insert(args.end(), c.args.begin(), c.args.end());
        r = run_batch(args, bank.d.path);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}
