// Banks built from flat files by orvellacite-mkbank, read back through the
// bank readers: every group the tool writes, and the inputs it refuses.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <fstream>
#include <map>
#include <sstream>

#include "bank_fixture.h"
#include "support/files.h"
#include "support/genbank_text.h"
#include "support/process.h"

using namespace banktest;

namespace {

using ToolRun = orv_test::Result;

// Runs orvellacite-mkbank with `args`, split at blanks (test paths only).
ToolRun mkbank(const std::string& args) {
    // Extraction at whitespace has no quoting, so a path holding a blank would reach the tool as
    // two arguments.
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    return orv_test::run(fs::path(ORV_BIN_DIR) / "orvellacite-mkbank", words, fs::current_path(), {});
}

// The readers give texts back in upper case, so the expected values are folded the same way. The
// cast to unsigned char is needed because toupper is undefined for a negative char.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// 70 bases, matching the location 1..70 in the entry. The n and the r are there so that codes
// other than the four plain bases must survive packing and reading.
const std::string SEQ1 = "acgtnacgtaccggttaaccggttaarcgtacgtacgtacgtacgtacgtacgtacgtacgtacgtacgt";
// The flat file spells these 40 bases again in blocks of ten, so a change here must be made there
// too. The expected sequence keeps both the U's and the single T.
const std::string SEQ2 = "acguacguacguacguacguacguacguacguacgtacgu";  // RNA with one T
// 12000 bases, longer than the limit of 9999 that the tests pass to RPOSN, so this entry shows how
// a long read is cut. The term i / 5 shifts the pattern after every five bases: the text starts
// gctag, then gctag shifted by one letter of "gatc".
std::string seq3() {
    std::string s;
    for (int i = 0; i < 12000; ++i) s += "gatc"[(i * 7 + i / 5) % 4];
    return s;
}

// Two GenBank entries around an EMBL one.
std::string flat_files() {
    // The three entries differ in what they leave out. The first fills every group the tests read,
    // the EMBL one has an empty keyword list and a reference without a remark, and the last has no
    // definition, accession, reference or feature. Definition, location, note and translation each
    // wrap over a line, because each has its own joining to check. The blank line before ID must
    // be accepted between entries.
    return "LOCUS       TESTGB1       " + std::to_string(SEQ1.size()) +
           " bp    DNA     linear   PRI 01-JAN-1990\n"
           "DEFINITION  Test entry one, a potential\n"
           "            protein.\n"
           "ACCESSION   X00001 X00002\n"
           "KEYWORDS    alpha; beta protein.\n"
           "SOURCE      Homo sapiens (human)\n"
           "  ORGANISM  Homo sapiens\n"
           "            Eukaryota; Metazoa; Chordata.\n"
           "REFERENCE   1  (bases 1 to 70)\n"
           "  AUTHORS   Smith,J. and Doe,A.\n"
           "  TITLE     A gene in the DNA\n"
           "  JOURNAL   J. Test 1, 1-10 (1990)\n"
           "  REMARK    a remark\n"
           "COMMENT     A comment on the sequence of this gene.\n"
           "FEATURES             Location/Qualifiers\n"
           "     source          1..70\n"
           "                     /organism=\"Homo sapiens\"\n"
           "     CDS             join(3..20,\n"
           "                     30..>60)\n"
           "                     /gene=\"abc\"\n"
           "                     /note=\"averyveryverylongwordthatgoestothewordfile and\n"
           "                     more\"\n"
           "                     /translation=\"MAAAAAAAAAAAAAAAAAAAA\n"
           "                     KKKK\"\n"
           "     CDS             complement(40..50)\n" +
           genbank_origin(SEQ1) +
           "\n"
           "ID   TESTEMB; SV 1; linear; mRNA; STD; PLN; 40 BP.\n"
           "XX\n"
           "AC   Y00001; Y00002;\n"
           "XX\n"
           "DE   Embl entry two\n"
           "KW   .\n"
           "OS   Zea mays\n"
           "OC   Eukaryota; Viridiplantae.\n"
           "XX\n"
           "RN   [1]\n"
           "RA   Roe R.;\n"
           "RT   \"Title two\";\n"
           "RL   Submitted (01-JAN-2000).\n"
           "XX\n"
           "FT   source          1..40\n"
           "FT   CDS             5..37\n"
           "FT                   /product=\"x\"\n"
           "XX\n"
           "SQ   Sequence 40 BP;\n"
           "     acguacguac guacguacgu acguacguac guacgtacgu        40\n"
           "//\n"
           "LOCUS       TESTGB3    12000 bp    DNA     linear   PRI 01-JAN-1990\n"
           "SOURCE      Homo sapiens\n"
           "  ORGANISM  Homo sapiens\n"
           "            Eukaryota.\n" +
           genbank_origin(seq3());
}

// What the readers must give back for each entry, upper case.
struct Expected {
    // Record number of the entry. Record 1 of a record file is the header, so the first entry is
    // 2.
    i32 entry;
    std::string index_name, name, sequence;
    i32 length;  // RPOSN's result with the limit 9999
    // One text per feature, in file order; the position in this list is the feature index used in
    // `rows`.
    std::vector<std::string> features;
    // A join gives one row per part, so there can be more rows than features.
    std::vector<std::vector<i32>> rows;  // first, last, feature index
    std::map<int, std::vector<std::string>> lists;  // groups 20 to 25
    std::map<int, std::vector<std::string>> references;  // groups 30 to 33
    // Empty when the entry has no comment; LRZAP1_9 must then return 0 and still leave an empty
    // string.
    std::string comment;
};

// Values worked out by hand from flat_files(), so both change together. Wrapped lines are joined
// with a blank in the note but with nothing between them in the location and the translation. The
// mark in 30..>60 stays in the feature text, while its row is plain 30, 60. An empty list and a
// list of one empty text differ: TESTEMB has a reference without a remark, so group 33 holds {""},
// while TESTGB3 has no reference at all and gives {}. A sequence cut by the limit fills 9999
// characters but is reported as 9998.
std::vector<Expected> expected() {
    return {
        {2, "TESTGB1", "TEST ENTRY ONE, A POTENTIAL PROTEIN.", upper(SEQ1), 70,
         {"SOURCE: 1..70 /ORGANISM=\"HOMO SAPIENS\"",
          "CDS: JOIN(3..20,30..>60) /GENE=\"ABC\" "
          "/NOTE=\"AVERYVERYVERYLONGWORDTHATGOESTOTHEWORDFILE AND MORE\" "
          "/TRANSLATION=\"MAAAAAAAAAAAAAAAAAAAAKKKK\"",
          "CDS: COMPLEMENT(40..50)"},
         {{1, 70, 0}, {3, 20, 1}, {30, 60, 1}, {40, 50, 2}},
         {{20, {"HOMO SAPIENS"}},
          {21, {"ALPHA", "BETA PROTEIN"}},
          {22, {"HOMO SAPIENS (HUMAN)"}},
          {23, {"EUKARYOTA", "METAZOA", "CHORDATA"}},
          {25, {"X00001", "X00002"}}},
         {{30, {"J. TEST 1, 1-10 (1990)"}},
          {31, {"SMITH,J. AND DOE,A."}},
          {32, {"A GENE IN THE DNA"}},
          {33, {"A REMARK"}}},
         "A COMMENT ON THE SEQUENCE OF THIS GENE."},
        {3, "TESTEMB", "EMBL ENTRY TWO", upper(SEQ2), 40,
         {"SOURCE: 1..40", "CDS: 5..37 /PRODUCT=\"X\""},
         {{1, 40, 0}, {5, 37, 1}},
         {{20, {"ZEA MAYS"}}, {21, {}}, {22, {}}, {23, {"EUKARYOTA", "VIRIDIPLANTAE"}},
          {25, {"Y00001", "Y00002"}}},
         {{30, {"SUBMITTED (01-JAN-2000)."}}, {31, {"ROE R."}}, {32, {"TITLE TWO"}}, {33, {""}}},
         ""},
        {4, "TESTGB3", "", upper(seq3()).substr(0, 9999), 9998, {}, {},
         {{20, {"HOMO SAPIENS"}}, {21, {}}, {22, {"HOMO SAPIENS"}}, {23, {"EUKARYOTA"}}, {25, {}}},
         {{30, {}}, {31, {}}, {32, {}}, {33, {}}},
         ""},
    };
}

// The text at data record `adr` of group `code`, with room for long texts.
std::string text_at(int code, i32 adr) {
    // The buffer is static because a megabyte is a lot for the stack. The return copies it into a
    // string, so the next call may overwrite it.
    static char buf[1 << 20];
    OPENFL(2, code);
    LRZAPADR(code, buf, adr, static_cast<int>(sizeof buf));
    // Slots 2 and 3 are released after each text, since the callers go on to open other groups.
    cldr2();
    cldr3();
    return buf;
}

// Works for groups whose addresses come from LCALADR; the reference groups 30 to 33 need
// LCALADR_RF instead. The count n leaves out the terminating 0, so an entry without texts gives an
// empty vector.
std::vector<std::string> texts_of(i32 entry, int code) {
    static i32 adr[1000];
    std::vector<std::string> out;
    const int n = LCALADR(entry, adr, code);
    for (int k = 0; k < n; ++k) out.push_back(text_at(code, adr[k]));
    return out;
}

// The bank folder starts empty here: mark() is not called, because the tool has to write every
// bank file itself.
class MkBank : public testing::Test {
protected:
    void SetUp() override {
        bank.use();
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the tool reads it. The input lies beside the GENBANK folder, not in it,
        // since the tool refuses an input inside its output folder.
        std::ofstream(bank.root() + "/in.txt") << flat_files();
    }
    BankDir bank;
};

TEST_F(MkBank, ReadersGiveBackEveryEntry) {
    const ToolRun r = mkbank("--out " + bank.dir() + " " + bank.root() + "/in.txt");
    // Nothing below has a meaning without a bank, so a failed build ends the test and shows the
    // tool's own message.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 entries"), std::string::npos) << r.out;

    for (const Expected& e : expected()) {
        SCOPED_TRACE(e.index_name);
        static char seq[10001];
        // The sequence is read through two open files, and slots 1 and 2 are closed again before
        // the address calls below open their own.
        OPENFL(0, 0);
        OPENFL(1, 0);
        EXPECT_EQ(RPOSN(seq, 9999, e.entry), e.length);
        cldr1();
        cldr2();
        EXPECT_EQ(std::string(seq), e.sequence);

        EXPECT_EQ(texts_of(e.entry, 10), std::vector<std::string>{e.index_name});
        // An entry without a definition has no record in group 11, not a record with an empty
        // text.
        EXPECT_EQ(texts_of(e.entry, 11),
                  e.name.empty() ? std::vector<std::string>{} : std::vector<std::string>{e.name});
        EXPECT_EQ(texts_of(e.entry, 40), e.features);
        static i32 rows[100][3];
        // The second argument is the number of features to look at, not of rows. For TESTGB1 three
        // features give four rows, because its second one is a join of two parts.
        const int nrows = LCALFEACOOR1(e.entry, static_cast<int>(e.features.size()), rows);
        // The rows are indexed below up to nrows, so a wrong count has to stop the test here.
        ASSERT_EQ(nrows, static_cast<int>(e.rows.size()));
        for (int k = 0; k < nrows; ++k)
            EXPECT_EQ((std::vector<i32>{rows[k][0], rows[k][1], rows[k][2]}), e.rows[k]) << k;
        for (const auto& [code, list] : e.lists) EXPECT_EQ(texts_of(e.entry, code), list) << code;

        for (const auto& [code, list] : e.references) {
            i32 adr[100];
            i16 n = -1;
            // The address list for references comes back through `n`, not as a result. A reference
            // with no remark still counts, and its address leads to an empty text.
            LCALADR_RF(e.entry, adr, &n, code);
            std::vector<std::string> got;
            for (int k = 0; k < n; ++k) got.push_back(text_at(code, adr[k]));
            EXPECT_EQ(got, list) << code;
        }

        char comment[500];
        OPENFL(0, 2);
        OPENFL(1, 2);
        // The buffer is not initialised, so the comparison below also needs LRZAP1_9 to end the
        // string when it finds no comment.
        EXPECT_EQ(LRZAP1_9(e.entry, comment, 2), e.comment.empty() ? 0 : 1);
        cldr1();
        cldr2();
        EXPECT_EQ(std::string(comment), e.comment);

        // The way back: the name must lead to the same record number that the readers above were
        // given.
        EXPECT_EQ(LESTLI(e.index_name.c_str()), e.entry);
    }
    // This name sorts between TESTGB1 and TESTGB3, so a search that settled for a neighbour would
    // return a number other than 0.
    EXPECT_EQ(LESTLI("TESTGB2"), 0);
    EXPECT_EQ(bank_damage(), nullptr);  // every read stayed within what the headers promise
}

TEST_F(MkBank, SortedAndReverseIndexesLeadToEveryBearer) {
    ASSERT_EQ(mkbank("--out " + bank.dir() + " " + bank.root() + "/in.txt").status, 0);
    // Every text of each searchable group is found at a position whose
    // reverse index run lists the entries bearing it, and the positions
    // ascend in text order.
    for (int code : {10, 11, 20, 21, 22, 23, 25, 40}) {
        SCOPED_TRACE(code);
        // The map merges a text borne by several entries. For group 20 it holds HOMO SAPIENS with
        // {2, 4} and ZEA MAYS with {3}. Entries are added in ascending order, and the run in the
        // file must have the same order.
        std::map<std::string, std::vector<i32>> bearers;
        for (const Expected& e : expected())
            for (const std::string& t : texts_of(e.entry, code)) bearers[t].push_back(e.entry);
        for (const auto& [text, entries] : bearers) {
            i32 nom = 0, adr = 0;
            i16 ipri = -1;
            OPENFL(2, code);
            // Gives two results for a text: `nom`, its position in the sorted index, which also
            // leads into the reverse index, and `adr`, the record of the text itself. `ipri` is 0
            // for a text that is present.
            LPOISK(code, text.c_str(), &nom, &adr, &ipri);
            // Read while slot 2 is still open; after cldr2 there would be no header to read.
            const i32 Z = header_of_slot(lrdr2);
            cldr2();
            cldr3();
            EXPECT_EQ(ipri, 0) << text;
            // N distinct texts take records 2 to N + 1, and the header is one more than the last
            // record. The two texts of group 20 therefore give 4.
            EXPECT_EQ(Z, static_cast<i32>(bearers.size()) + 2);
            EXPECT_EQ(text_at(code, adr), text);
            OPEN_ALL_REV(code);
            u8 b[4];
            ASSERT_EQ(lrdr6(b, 4, nom), 1);
            // Slot 6 holds, at record `nom`, the number of the record in slot 7 where the run of
            // entries starts.
            std::vector<i32> run;
            // The run has no stored length and ends at a 0 record. The top byte is widened to u32
            // before the shift, because shifting it as an int could reach the sign bit.
            for (i32 R = static_cast<i32>(b[0] | b[1] << 8 | b[2] << 16 | u32(b[3]) << 24);; ++R) {
                // Also bounds the loop: a run without its 0 fails at the end of the file instead
                // of going on.
                ASSERT_EQ(lrdr7(b, 4, R), 1);
                const i32 v = static_cast<i32>(b[0] | b[1] << 8 | b[2] << 16 | u32(b[3]) << 24);
                if (v == 0) break;
                run.push_back(v);
            }
            cldr6();
            cldr7();
            // Compares order and duplicates too: each entry must stand in the run once, in
            // ascending order.
            EXPECT_EQ(run, entries) << text;
        }
    }
}

TEST_F(MkBank, WordReferencesBeyondRecord64000) {
    // Distinct long words fill more than 65 535 word file records, so the
    // later ones are referenced through the 0xFE escape with base 64000.
    std::string flat = "LOCUS       MANYWORDS  8 bp    DNA\nFEATURES             Location/Qualifiers\n";
    std::vector<std::string> notes;
    // Counts on through all four notes, so no word repeats. Repeated words could share one record
    // and the file would stay too small.
    int word = 0;
    for (int f = 0; f < 4; ++f) {
        flat += "     misc_feature    1..8\n                     /note=\"";
        std::string note;
        // 4 notes of 6000 words at 3 records each make 72000 records. The first three notes use
        // about 54000 of them, so the last one needs references on both sides of 64000.
        for (int k = 0; k < 6000; ++k) {
            char w[32];
            // A W and 19 digits, 20 characters in all. The letter is a capital, so the text read
            // back equals the one built here.
            std::snprintf(w, sizeof w, "W%019d", word++);
            // The expected note has single blanks throughout, while the flat file breaks the line
            // before every third word. Reading must turn each break back into one blank.
            note += (k ? " " : "") + std::string(w);
            // Three words a line; the value wraps at the blanks.
            if (k) flat += k % 3 == 0 ? "\n                     " : " ";
            flat += w;
        }
        flat += "\"\n";
        notes.push_back("MISC_FEATURE: 1..8 /NOTE=\"" + note + "\"");
    }
    flat += genbank_origin("acgtacgt");
    std::ofstream(bank.root() + "/words.gb") << flat;
    const ToolRun r = mkbank("--out " + bank.dir() + " " + bank.root() + "/words.gb");
    ASSERT_EQ(r.status, 0) << r.err;

    OPENFL(100, 100);
    // The header is one more than the last record, so this proves that the word file reaches past
    // 64000 by about two words. Without it the comparison below could pass and never touch the
    // escape.
    EXPECT_GT(header_of_slot(lrdr5), 64000 + 2 * 3);  // words of 3 records each
    EXPECT_EQ(texts_of(2, 40), notes);
}

TEST_F(MkBank, RefusesWhatItCannotParse) {
    // Each message begins with the line number the tool must report: the last line for an entry
    // still open at the end of the file, the second LOCUS line for one that runs into the next,
    // and 1 for an empty file.
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // after "FILE:"
    } cases[] = {
        {"open.gb", "LOCUS       A  4 bp\nORIGIN\n        1 acgt\n", "3: the last entry does not end with //"},
        {"unclosed.gb", "LOCUS       A  4 bp\nORIGIN\n        1 acgt\nLOCUS       B  4 bp\nORIGIN\n//\n",
         "4: the entry before this line does not end with //"},
        {"between.gb", "LOCUS       A  4 bp\nORIGIN\n        1 acgt\n//\nnoise\n", "5: text between entries"},
        {"seq.gb", "LOCUS       A  4 bp\nORIGIN\n        1 ac*t\n//\n", "3: unexpected character"},
        {"empty.gb", "", "1: no GenBank (LOCUS) or EMBL (ID) entry found"},
        {"embl.dat", "ID   X; SV 1\nxx nonsense\n//\n", "2: not an EMBL line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = bank.root() + "/" + c.name;
        std::ofstream(path) << c.text;
        const ToolRun r = mkbank("--out " + bank.dir() + " " + path);
        // Status 2 stands for refused input or arguments; a failed write gives 1, as the full disk
        // test below expects.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(path + ":" + c.message), std::string::npos) << r.err;
    }
    // These three fail on the arguments instead of the contents: an input that does not exist, a
    // name in --only that no entry bears, and no output folder.
    EXPECT_EQ(mkbank("--out " + bank.dir() + " " + bank.root() + "/missing.gb").status, 2);
    EXPECT_EQ(mkbank("--out " + bank.dir() + " --only NOSUCH " + bank.root() + "/in.txt").status, 2);
    EXPECT_EQ(mkbank(bank.root() + "/in.txt").status, 2);  // no --out
}

// Every part of a location on this entry is an interval, in the order
// written: single bases, sites and uncertain bases too.
TEST_F(MkBank, IntervalsOfEveryLocationKind) {
    // Only 20 bases, so every part on this entry stays within the sequence. The second location
    // wraps after a comma and must be joined without a blank.
    std::ofstream(bank.root() + "/kinds.gb")
        << "LOCUS       KINDS  20 bp    DNA\nFEATURES             Location/Qualifiers\n"
           "     misc_feature    order(1..3,X01234.1:5..9,7,5^6,2.4)\n"
           "     CDS             complement(join(10..12,\n"
           "                     <14..>16))\n"
        << genbank_origin("acgtacgtacgtacgtacgt");
    const ToolRun r = mkbank("--out " + bank.dir() + " " + bank.root() + "/kinds.gb");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(texts_of(2, 40), (std::vector<std::string>{"MISC_FEATURE: ORDER(1..3,X01234.1:5..9,7,5^6,2.4)",
                                                         "CDS: COMPLEMENT(JOIN(10..12,<14..>16))"}));
    static i32 rows[100][3];
    const int n = LCALFEACOOR1(2, 2, rows);
    std::vector<std::vector<i32>> got;
    for (int k = 0; k < n; ++k) got.push_back({rows[k][0], rows[k][1], rows[k][2]});
    // The part X01234.1:5..9 lies on another entry and gives no row, though it stays in the text.
    // 7 becomes 7, 7; the site 5^6 becomes 5, 6; 2.4 becomes 2, 4; and <14..>16 loses its marks.
    // Nothing is sorted, so 7, 7 comes before 5, 6.
    EXPECT_EQ(got, (std::vector<std::vector<i32>>{{1, 3, 0}, {7, 7, 0}, {5, 6, 0}, {2, 4, 0}, {10, 12, 1}, {14, 16, 1}}));
}

TEST_F(MkBank, OnlyKeepsTheNamedEntriesAndWritesTheirList) {
    // The names are given in reverse order and one in lower case: matching ignores case, and the
    // order of the list has no effect.
    const ToolRun r = mkbank("--out " + bank.dir() + " --nom " + bank.root() + "/x.nom --only testgb3,TESTGB1 " +
                                   bank.root() + "/in.txt");
    ASSERT_EQ(r.status, 0) << r.err;
    // The list file holds the number of entries first, then one record number a line: two entries,
    // records 2 and 3.
    EXPECT_EQ(orv_test::read_file(bank.root() + "/x.nom"), "2\n2\n3\n");
    // Input order decides the numbers.
    EXPECT_EQ(LESTLI("TESTGB1"), 2);
    // TESTGB3 was entry 4 in the full bank. Entries left out take no number, so it moves up to 3.
    EXPECT_EQ(LESTLI("TESTGB3"), 3);
    EXPECT_EQ(LESTLI("TESTEMB"), 0);
}

// An entry with one feature at `location`.
std::string entry_with(const std::string& name, const std::string& location, const std::string& seq) {
    // The feature is on the third line of the entry. With a sequence of four bases an entry takes
    // six lines, which the line numbers in the messages below depend on.
    return "LOCUS       " + name + "  " + std::to_string(seq.size()) +
           " bp    DNA\nFEATURES             Location/Qualifiers\n     misc_feature    " + location + "\n" +
           genbank_origin(seq);
}

TEST_F(MkBank, SkipsEntriesWhoseLocationsItCannotRead) {
    // Nesting 100000 deep would cost a recursive parser a stack frame or more per level. The tool
    // must turn such a location down and carry on with the next entry.
    std::string deep;
    for (int k = 0; k < 100000; ++k) deep += "complement(";
    deep += "1..4" + std::string(100000, ')');
    // The counterpart: 400000 parts side by side but only one level deep, which must be accepted.
    // The values run 1, 2, 3, 4 over and over, so each lies within the four bases.
    std::string wide = "join(";
    for (int k = 0; k < 400000; ++k) wide += (k ? "," : "") + std::to_string(k % 4 + 1);
    wide += ")";
    const std::string path = bank.root() + "/mixed.gb";
    std::ofstream(path) << entry_with("BROKEN", "join(1..x)", "acgt") << entry_with("GOOD", "1..4", "acgt")
                        << entry_with("DEEP", deep, "acgt") << entry_with("WIDE", wide, "acgt")
                        << entry_with("ONEOF", "one-of(1..4,2..4)", "acgt");
    const ToolRun r = mkbank("--out " + bank.dir() + " " + path);
    // Skipped entries are warnings; the run still succeeds with the rest.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(path + ":3: entry BROKEN skipped: cannot read the feature location \"join(1..x)\""),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(path + ":15: entry DEEP skipped: cannot read the feature location \"complement("),
              std::string::npos);
    // Every line quotes at most a line's worth of the location.
    std::istringstream lines(r.err);
    // Counts the lines of the error output: one for BROKEN, one for DEEP and nothing else.
    int warnings = 0;
    for (std::string line; std::getline(lines, line); ++warnings) EXPECT_LT(line.size(), 200u) << line;
    EXPECT_EQ(warnings, 2);
    EXPECT_EQ(r.out, bank.dir() + ": 3 entries written, 2 skipped\n");
    // Numbers go to the entries kept, in input order. GOOD is the second entry of the file but the
    // first one written, so it gets 2.
    EXPECT_EQ(LESTLI("GOOD"), 2);
    EXPECT_EQ(LESTLI("WIDE"), 3);
    EXPECT_EQ(LESTLI("ONEOF"), 4);
    static i32 rows[2000][3];
    EXPECT_EQ(LCALFEACOOR1(3, 1, rows), 2000);  // the 400 000 parts are all there; the caller takes 2000

    // A second run over the bank just built; with -v the output names the entries and the files
    // written.
    const ToolRun listed = mkbank("-v --out " + bank.dir() + " " + path);
    EXPECT_NE(listed.out.find("GOOD"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("nseq.ban"), std::string::npos);
}

TEST_F(MkBank, RefusesOutputsThatWouldReplaceAnInput) {
    const std::string in = bank.root() + "/in.txt";
    // The same file is now reachable by two names, so comparing the paths as text would not show
    // that an output is an input.
    fs::create_symlink(in, bank.root() + "/link.gb");
    fs::create_directories(bank.root() + "/OTHER");
    fs::create_directory_symlink(bank.root() + "/OTHER", bank.root() + "/bank-link");
    std::ofstream(bank.root() + "/OTHER/in.gb") << flat_files();
    const std::string inside = bank.root() + "/OTHER/in.gb";
    // A rebuild swaps the whole output folder, so an input or a list inside it would go with the
    // old folder. Each case must be turned down by what the path leads to, however it is spelled.
    const std::string cases[] = {
        "--out " + bank.dir() + " --nom " + in + " " + in,                              // the list is the input
        "--out " + bank.dir() + " --nom " + bank.root() + "/link.gb " + in,             // through a link
        "--out " + bank.dir() + " --nom " + in + " " + bank.root() + "/link.gb",        // the input is the link
        "--out " + bank.root() + "/OTHER " + inside,                                    // the input is in the folder
        "--out " + bank.root() + "/bank-link " + inside,                                // the folder through a link
        "--out " + bank.root() + "/OTHER/ " + inside,                                   // a trailing separator
        "--out " + bank.dir() + " --nom " + bank.dir() + "/x.nom " + in,                // the list would be lost
    };
    for (const std::string& args : cases) {
        SCOPED_TRACE(args);
        const ToolRun r = mkbank(args);
        EXPECT_EQ(r.status, 2);
        // One line of explanation, and no further messages from work that should not have begun.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Both inputs must be the same byte for byte, whichever of them the case used.
        EXPECT_EQ(orv_test::read_file(in), flat_files());
        EXPECT_EQ(orv_test::read_file(inside), flat_files());
        // The bank folder was empty and OTHER held only in.gb. Unchanged counts show that the
        // refusal came before anything was written there.
        EXPECT_EQ(std::distance(fs::directory_iterator(bank.dir()), fs::directory_iterator()), 0);
        EXPECT_EQ(std::distance(fs::directory_iterator(bank.root() + "/OTHER"), fs::directory_iterator()), 1);
    }
}

// A rebuild that fails or is killed leaves the old bank readable: the new
// bank is written beside it and swapped in once whole.
class Rebuild : public MkBank {
protected:
    void SetUp() override {
        MkBank::SetUp();
        // The old bank: TESTGB1, TESTEMB and TESTGB3 as entries 2 to 4, with its list beside the
        // folder.
        ASSERT_EQ(mkbank("--out " + bank.dir() + " --nom " + list() + " " + bank.root() + "/in.txt").status, 0);
        std::string big;
        for (int k = 0; k < 3; ++k) {
            // 1.8 million bases in all, which makes the rebuild long enough to be interrupted and
            // its files large enough to break the size limit. Adding k gives each entry a
            // different sequence.
            std::string seq(600000, 'a');
            for (std::size_t i = 0; i < seq.size(); ++i) seq[i] = "acgt"[(i * 7 + i / 3 + k) % 4];
            big += entry_with("BIG" + std::to_string(k), "1..40", seq);
        }
        std::ofstream(bank.root() + "/big.gb") << big;
    }
    std::string list() const { return bank.root() + "/x.nom"; }
    // Same folder and same list file as the first build, with only the input changed, so this run
    // has to replace both.
    std::vector<std::string> rebuild_args() const {
        return {"--out", bank.dir(), "--nom", list(), bank.root() + "/big.gb"};
    }
    // The bank as the readers see it: the old one whole, or the new one whole.
    void expect_whole_bank(bool new_allowed) {
        // The folder may have been swapped since the last read, so the bank layer is reset before
        // anything is opened.
        bank.use();
        static char seq[10001];
        OPENFL(0, 0);
        OPENFL(1, 0);
        const i32 length = RPOSN(seq, 9999, 2);
        cldr1();
        cldr2();
        EXPECT_EQ(bank_damage(), nullptr);
        // BIG0 at record 2 tells the new bank from the old. The length and the last entry, BIG2 at
        // 4, must then belong to the new one as well; a mixture of both banks fails in either
        // branch.
        if (new_allowed && LESTLI("BIG0") == 2) {
            EXPECT_EQ(length, 9998);
            EXPECT_EQ(LESTLI("BIG2"), 4);
            return;
        }
        // 70 is the length of TESTGB1, the second record of the old bank.
        EXPECT_EQ(length, 70);
        EXPECT_EQ(LESTLI("TESTGB1"), 2);
        EXPECT_EQ(LESTLI("TESTGB3"), 4);
        EXPECT_EQ(texts_of(2, 11), std::vector<std::string>{"TEST ENTRY ONE, A POTENTIAL PROTEIN."});
        // Both inputs hold three entries, so the list reads the same for either bank: the count 3,
        // then records 2 to 4.
        EXPECT_EQ(orv_test::read_file(list()), "3\n2\n3\n4\n");
    }
    // Folders beside the bank other than the bank itself.
    std::vector<std::string> strays() const {
        // Plain files such as the inputs and the list are passed over; only folders can be remains
        // of a rebuild.
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(bank.root()))
            if (e.is_directory() && e.path().filename() != "GENBANK" && e.path().filename() != "OTHER")
                out.push_back(e.path().filename().string());
        return out;
    }
};

TEST_F(Rebuild, FullDiskKeepsTheOldBank) {
    // 50 blocks of 512 bytes per file: the packed sequences do not fit.
    std::vector<std::string> args{"-c", "ulimit -f 50; exec \"$0\" \"$@\"",
                                  (fs::path(ORV_BIN_DIR) / "orvellacite-mkbank").string()};
    // With sh -c the first word after the script becomes $0, here the tool, and the rest become
    // $@. Because of exec the tool takes the shell's place, so the limit applies to it and the
    // status is its own.
    for (const std::string& a : rebuild_args()) args.push_back(a);
    const ToolRun r = orv_test::run("/bin/sh", args, bank.root(), {});
    // The limit is 25600 bytes a file, while 600000 bases need 150000 even at four to a byte.
    // Writing past it raises SIGXFSZ, which ends a process by default, so an ordinary exit with 1
    // needs that signal ignored or handled.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write the file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the old bank is unchanged"), std::string::npos) << r.err;
    expect_whole_bank(false);
    // A run that fails by itself has to remove its unfinished folder, unlike one that is killed.
    EXPECT_EQ(strays(), std::vector<std::string>{});
    // Without the limit the same rebuild goes through.
    EXPECT_EQ(orv_test::run(fs::path(ORV_BIN_DIR) / "orvellacite-mkbank", rebuild_args(), bank.root(), {}).status, 0);
    expect_whole_bank(true);
    // Needed besides the check above, which would accept the old bank too.
    EXPECT_EQ(LESTLI("BIG0"), 2);
    EXPECT_EQ(orv_test::read_file(list()), "3\n2\n3\n4\n");
    EXPECT_EQ(strays(), std::vector<std::string>{});
}

TEST_F(Rebuild, KilledAtAnyMomentKeepsAWholeBank) {
    const std::string exe = (fs::path(ORV_BIN_DIR) / "orvellacite-mkbank").string();
    // argv points into these strings, so the vector must be complete before the pointers are
    // taken: a later push_back could move them.
    std::vector<std::string> words{exe};
    for (const std::string& a : rebuild_args()) words.push_back(a);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    // The delays spread the kill over the whole run, from before any output to the late steps.
    // Once a run gets as far as the swap, the later rounds start from the new bank.
    for (int ms : {0, 1, 2, 4, 8, 15, 25, 40, 60, 90, 130, 200}) {
        SCOPED_TRACE(ms);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv.data(), environ), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        // The tool may have finished already. Until waitpid collects it the process id stays
        // reserved, so the signal cannot hit another process.
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the process is really gone; otherwise it could still be changing folders
        // while the bank is read.
        waitpid(pid, &status, 0);
        expect_whole_bank(true);
        // Leaves the loop rather than the test, so the spawn actions are still released below.
        if (HasFailure()) break;
        // A killed run may leave its unfinished folder beside the bank, never in its place.
        for (const std::string& s : strays()) {
            EXPECT_TRUE(s.rfind("GENBANK.new-", 0) == 0 || s.rfind("GENBANK.old-", 0) == 0) << s;
            // Cleared so that the next round sees only what its own run left behind.
            fs::remove_all(bank.root() + "/" + s);
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}

}  // namespace
