// The bank run: the entry list, and the program end to end over a small
// bank built from flat files by orvellacite-mkbank.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "analysis/workspace.h"
#include "app/bankrun.h"
#include "support/files.h"
#include "support/genbank_text.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

TEST(EntryList, Reading) {
    struct Case {
        const char* text;
        int ok;
        std::vector<i32> entries;
    } cases[] = {
        {"4\n3 5 17 4\n", 1, {3, 5, 17, 4}},
        {"2 5", 1, {5, 0}},                       // a missing number reads as 0
        {"3 5 abc 6", 1, {5, 0, 0}},              // so does everything after a word
        {"+3\t-7\n\n +9 more words", 1, {-7, 9, 0}},
        {"1 99999999999", 1, {INT32_MAX}},        // beyond 32 bits: out of every range
        {"999", 1, std::vector<i32>(999, 0)},
        {"0 2", 0, {}},
        {"1000 2", 0, {}},
        {"-1", 0, {}},
        {"", 0, {}},
        {"list 2 3", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::FILE* f = fmemopen(const_cast<char*>(c.text), std::strlen(c.text), "r");
        if (!*c.text) f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(app::read_entry_list(f), c.ok);
        std::fclose(f);
        if (!c.ok) continue;
        ASSERT_EQ(MAXB1, static_cast<i16>(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); i++) EXPECT_EQ(NOMBEL[i], c.entries[i]) << i;
    }
}

namespace {

const std::string LONG_NAME =
    "A VERY LONG DEFINITION LINE THAT RUNS WELL PAST FIFTY CHARACTERS OF TEXT";

std::string example_sequence() {
    std::string file = read_file(fs::path(ORV_SOURCE_DIR) / "examples" / "svf.seq");
    std::string seq;
    for (char c : file.substr(file.find('\n') + 1)) {
        if (c >= 'A' && c <= 'Z') seq += static_cast<char>(c - 'A' + 'a');
    }
    return seq;
}

std::string genbank(const std::string& locus, const std::string& definition,
                    const std::vector<std::string>& features, const std::string& seq) {
    std::string e = "LOCUS       " + locus + "  " + std::to_string(seq.size()) +
                    " bp    DNA     linear   ROD 01-JAN-1980\n";
    if (!definition.empty()) e += "DEFINITION  " + definition + "\n";
    if (!features.empty()) {
        e += "FEATURES             Location/Qualifiers\n";
        for (const std::string& f : features) e += f + "\n";
    }
    return e + genbank_origin(seq);
}

// Drive C holding the data files and GENBANK\ with the entries
//   2 LONG   a direct CDS of three intervals (and a complementary one)
//   3 COMP   only a CDS on the complementary strand
//   4 BARE   no features at all
//   5 SHORT  one direct CDS
//   6 NONAME one direct CDS, no name record
//   7 EMPTY  one direct CDS, no sequence
struct BankDrive {
    TempDir dir;
    std::string seq = example_sequence();
    BankDrive() {
        install_data(dir.path);
        std::string flat =
            genbank("LONG", LONG_NAME,
                    {"     source          1..590", "     CDS             join(10..100,200..300,400..500)",
                     "                     /gene=\"a\"", "     CDS             complement(520..580)"},
                    seq) +
            genbank("COMP", "Complement only", {"     CDS             complement(join(10..100,200..300))"},
                    seq) +
            genbank("BARE", "No features", {}, seq) +
            genbank("SHORT", "Short name", {"     CDS             50..400"}, seq) +
            genbank("NONAME", "", {"     CDS             100..300"}, seq) +
            genbank("EMPTY", "No sequence", {"     CDS             1..30"}, "");
        write_file(dir / "entries.gb", flat);
        Result r = run(fs::path(ORV_BIN_DIR) / "orvellacite-mkbank",
                       {"--out", (dir / "GENBANK").string(), (dir / "entries.gb").string()}, dir.path, {});
        EXPECT_EQ(r.status, 0) << r.err << r.out;
    }
    Result run_list(const std::string& list, const std::string& keys) const {
        write_file(dir / "list.nom", list);
        return run_program(dir.path, "Down Enter text:list.nom Enter " + keys);
    }
    std::vector<std::string> results() const { return sections(read_file(dir / "EXONS.RES")); }
    std::vector<std::string> shot(const std::string& name) const { return shot_lines(dir.path, name); }
    bool has_shot(const std::string& name) const { return fs::exists(dir / "shots" / (name + ".txt")); }
};

std::string header(int entry) {
    return "\r\n******** Orvellacite Bank SEQ " + std::to_string(entry) +
           ", NumberFile LIST.NOM *******\r\n\r\n";
}

bool starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Absolute pixel of the bank CDS row at position m of a 590-letter entry:
// the analysis window's drawing area begins at pixel (8, 14).
long cds_pixel(const BankDrive& bank, const std::string& shot, int m) {
    int x = 8 + 50 + static_cast<int>(m * (560.0f / 590));
    return shot_pixel(bank.dir.path, shot, x, 14 + 30);
}

}  // namespace

TEST(BankRun, EntriesShownAndSkipped) {
    BankDrive bank;
    Result r = bank.run_list("4\n2 3 4 5\n", "shot:e2 Enter shot:e5 Enter shot:after");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> s = bank.results();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_TRUE(starts(s[0], header(2)));
    EXPECT_TRUE(starts(s[1], header(5)));
    EXPECT_FALSE(bank.has_shot("after"));  // no wait after the last entry

    std::vector<std::string> e2 = bank.shot("e2");
    EXPECT_EQ(find_line(e2, " 2: " + LONG_NAME.substr(0, 50) + " (L=590, 3 CDS/FT)"), 1);
    EXPECT_GE(find_line(e2, " ESC - exit, ENTER - next file SEQ "), 0);
    std::vector<std::string> e5 = bank.shot("e5");
    std::string padded = "SHORT NAME" + std::string(40, ' ');
    EXPECT_EQ(find_line(e5, " 5: " + padded + " (L=590, 1 CDS/FT)"), 1);

    // Drawn: the direct CDS's three intervals. Not drawn: the source
    // feature (index 0) and the complementary CDS.
    long black = shot_pixel(bank.dir.path, "e2", 4, 44);
    ASSERT_NE(black, -1);
    for (int m : {55, 250, 450}) EXPECT_NE(cds_pixel(bank, "e2", m), black) << m;
    for (int m : {5, 150, 510, 550}) EXPECT_EQ(cds_pixel(bank, "e2", m), black) << m;
    // Entry 5's one CDS is its first feature (index 0): counted, never drawn.
    EXPECT_EQ(cds_pixel(bank, "e5", 200), black);
}

TEST(BankRun, HowTheListEnds) {
    struct Case {
        const char* list;
        const char* keys;
        std::vector<int> analysed;
    } cases[] = {
        {"2\n5\n", "Enter", {5}},                  // the missing second number ends it
        {"3\n5 x 2\n", "Enter", {5}},              // so does a word
        {"3\n1 5 2\n", "Enter", {}},               // entry 1 is the bound, not an entry
        {"2\n5 8\n", "Enter", {5}},                // 8 is past the last entry
        {"3\n5 2 5\n", "Esc", {5}},                // Esc after a pass
        {"3\n5 2 5\n", "Space text:q Enter", {5, 2, 5}},  // any other key goes on
        {"0\n5\n", "", {}},
        {"1000\n5\n", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        BankDrive bank;
        Result r = bank.run_list(c.list, c.keys);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> s = bank.results();
        ASSERT_EQ(s.size(), c.analysed.size());
        for (size_t i = 0; i < s.size(); i++) EXPECT_TRUE(starts(s[i], header(c.analysed[i]))) << i;
    }
}

TEST(BankRun, EntryWithoutNameShowsThePreviousName) {
    BankDrive bank;
    Result r = bank.run_list("2\n5 6\n", "Enter shot:e6 Enter");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(find_line(bank.shot("e6"), " 6: SHORT NAME"), 1);
    EXPECT_EQ(bank.results().size(), 2u);
}

TEST(BankRun, BundledBankAndList) {
    // The example bank and list as ./run installs them: every listed entry
    // has a direct-strand CDS, so each is shown and analysed in turn.
    TempDir dir;
    install_data(dir.path);
    fs::copy(fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK", dir / "GENBANK");
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / "examples" / "bank.nom", dir / "bank.nom");
    Result r = run_program(dir.path,
                           "Down Enter text:bank.nom Enter shot:first Enter Enter Enter Enter shot:last Enter");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> s = sections(read_file(dir / "EXONS.RES"));
    ASSERT_EQ(s.size(), 5u);
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(starts(s[i], "\r\n******** Orvellacite Bank SEQ " + std::to_string(i + 2) +
                                     ", NumberFile BANK.NOM *******\r\n\r\n"));
    EXPECT_EQ(find_line(shot_lines(dir.path, "first"),
                        " 2: E.COLI LACTOSE OPERON WITH LACI, LACZ, LACY AND LA (L=7477, 4 CDS/FT)"),
              1);
    // The last entry's CDS joins a part on another entry: one interval here.
    EXPECT_EQ(find_line(shot_lines(dir.path, "last"),
                        " 6: RATTUS NORVEGICUS ANDROGEN-RESPONSIVE PROTEIN PREC (L=590, 1 CDS/FT)"),
              1);
}

TEST(BankRun, EntryWithoutSequenceIsShownButNotAnalysed) {
    BankDrive bank;
    Result r = bank.run_list("2\n7 5\n", "shot:e7 Enter shot:e5 Enter");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(find_line(bank.shot("e7"), " 7: NO SEQUENCE" + std::string(39, ' ') + " (L=0, 1 CDS/FT)"), 1);
    std::vector<std::string> s = bank.results();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], header(7));  // the header alone: no pass ran
    EXPECT_TRUE(starts(s[1], header(5)));
}
