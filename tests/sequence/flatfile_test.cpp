// The flat-file reader: locations, GenBank, EMBL and FASTA records, the
// layouts it refuses, the CDS features and gzip or plain files.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sequence/flatfile.h"

namespace {

namespace fs = std::filesystem;
using flatfile::Format;
using flatfile::Location;
using flatfile::Part;
using flatfile::PartKind;
using flatfile::Record;

// Writes one part in a compact form for the comparisons, such as "c<10..12" for a minus-strand
// part with an open first end. The prefixes stand in a fixed order: strand, other entry, open end.
std::string part_text(const Part& p) {
    // The entries must follow the order of the enumerators, because the kind is used as the index.
    static const char* const sep[] = {"..", "", "^", "."};  // by PartKind
    std::string s = std::string(p.minus ? "c" : "") + (p.remote ? "@" : "") + (p.open_first ? "<" : "") +
                    std::to_string(p.first);
    // A base part has only one position, so it ends after the first number.
    if (p.kind != PartKind::base) s += sep[static_cast<int>(p.kind)] + std::string(p.open_last ? ">" : "") + std::to_string(p.last);
    return s;
}

// The parts as written, "c" for the minus strand and "@" for another entry,
// then the transcript order as indices.
std::string describe(const Location& l) {
    // Parts are listed in the order they were written, whatever the strand; only the indices after
    // the bar show the order in which they are transcribed.
    std::string s;
    for (const Part& p : l.parts) s += (s.empty() ? "" : ",") + part_text(p);
    s += " |";
    for (std::size_t k : l.transcript) s += " " + std::to_string(k);
    return s;
}

// Wraps the inner text in the given number of joins: two levels around "1..2" give
// "join(join(1..2))".
std::string nested(int levels, const std::string& inner) {
    std::string s;
    for (int i = 0; i < levels; i++) s += "join(";
    s += inner;
    for (int i = 0; i < levels; i++) s += ")";
    return s;
}

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// so the fault shows up in the caller's checks.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(ORV_TEST_DIR) + "/sequence/data/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// For texts that must be readable. ASSERT_TRUE cannot be used in a function that returns a value,
// so after a failure the records read so far are still returned; callers assert the count before
// they index.
std::vector<Record> read(const std::string& text, bool fasta = false) {
    std::vector<Record> r;
    flatfile::Error error;
    EXPECT_TRUE(flatfile::read_records(text, fasta, &r, &error)) << error.line << ": " << error.message;
    return r;
}

}  // namespace

// Covers what the parser normalises as well as what it refuses. Nested complements cancel, so in
// complement(join(complement(1..2),3..4,5)) the first part is on the plus strand and the others on
// the minus strand, while the transcript order is reversed. Gaps leave no part but clear exact, as
// one-of and bond do. Positions go from 1 to 2147483647, and the nesting has a limit: 63 joins are
// read and 64 are not.
TEST(Location, Cases) {
    struct Case {
        std::string text;
        const char* parts;  // describe(), or nullptr when unreadable
        bool exact;
    } cases[] = {
        {"12..40", "12..40 | 0", true},
        {"<1..>200", "<1..>200 | 0", true},
        {">5..<9", "<5..>9 | 0", true},  // either sign marks an open end
        {"join(1..10, 20..30)", "1..10,20..30 | 0 1", true},
        {"complement(join(5..9,1..3))", "c5..9,c1..3 | 1 0", true},
        {"join(complement(1..4),8..9)", "c1..4,8..9 | 0 1", true},
        {"complement(join(complement(1..2),3..4,5))", "1..2,c3..4,c5 | 2 1 0", true},
        {"order(1..2,X01234.1:5..9,7)", "1..2,@5..9,7 | 0 1 2", true},
        {"7", "7 | 0", true},
        {"5^6", "5^6 | 0", true},
        {"3.9", "3.9 | 0", true},
        {"(102.110)..200", "<102..200 | 0", true},
        {" JOIN( 1..2 , Complement( 4..5 ) ) ", "1..2,c4..5 | 0 1", true},
        {"join(1..10,gap(5),20..30)", "1..10,20..30 | 0 1", false},
        {"join(1..10,gap(),gap(unk100),20..30)", "1..10,20..30 | 0 1", false},
        {"one-of(1,3)", "1,3 | 0 1", false},
        {"bond(1,3)", "1,3 | 0 1", false},
        {"30..20", "30..20 | 0", true},  // as written
        {nested(63, "1..2"), "1..2 | 0", true},
        {"", nullptr, true},
        {"join(1..10", nullptr, true},
        {"complement(1..2", nullptr, true},
        {"1..", nullptr, true},
        {"12..40)", nullptr, true},
        {"1..2..3", nullptr, true},
        {"abc", nullptr, true},
        {"X1:join(1..2)", nullptr, true},
        {"gap(5", nullptr, true},
        {"0..5", nullptr, true},
        {"2147483647", "2147483647 | 0", true},
        {"2147483648", nullptr, true},
        {"99999999999..3", nullptr, true},
        {nested(64, "1..2"), nullptr, true},  // deeper than 64
        {nested(100000, "1..2"), nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        Location l;
        // Starts with the wrong value, so that the check below passes only if the parser sets
        // exact itself.
        l.exact = !c.exact;
        ASSERT_EQ(flatfile::parse_location(c.text, &l), c.parts != nullptr);
        // After a refusal the contents of the location are not examined.
        if (!c.parts) continue;
        EXPECT_EQ(describe(l), c.parts);
        EXPECT_EQ(l.exact, c.exact);
    }
}

// The limit is on nesting, not on the number of parts: this join is only two levels deep but has
// 200000 ranges, from 1..5 and 11..15 up to 1999991..1999995.
TEST(Location, LongJoinReadsEveryPart) {
    std::string text = "complement(join(";
    for (int k = 0; k < 200000; k++) text += (k ? "," : "") + std::to_string(10 * k + 1) + ".." + std::to_string(10 * k + 5);
    text += "))";
    Location l;
    ASSERT_TRUE(flatfile::parse_location(text, &l));
    ASSERT_EQ(l.parts.size(), 200000u);
    // The complement around the join makes the last part written the first one transcribed.
    EXPECT_EQ(l.transcript.front(), 199999u);
    EXPECT_EQ(l.transcript.back(), 0u);
}

TEST(FlatFile, GenBankEntry) {
    const std::string text =
        "LOCUS       ONE                       30 bp    DNA     linear\n"
        "DEFINITION  first entry,\n"
        "            on two lines.\n"
        "ACCESSION   X00001 X00002\n"
        "SOURCE      Homo sapiens\n"
        "  ORGANISM  Homo sapiens\n"
        "            Eukaryota; Metazoa.\n"
        "FEATURES             Location/Qualifiers\n"
        "     source          1..30\n"
        "     CDS             join(2..5,\n"
        "                    \t9..12)\n"
        "                     /gene=\"a\"\n"
        "                     /note=\"two\n"
        "                     words\"\n"
        "                     /translation=\"MK\n"
        "                     LV\"\n"
        "BASE COUNT    8 a  8 c  7 g  7 t\n"
        "ORIGIN\n"
        "        1 acgtacgtac gtacgtacgt\r\n"
        "       21 acgtacgtac\n"
        "//\n";
    std::vector<Record> r = read(text);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].format, Format::genbank);
    EXPECT_EQ(r[0].name, "ONE");
    // Position numbers, blanks and the carriage return are dropped and the letters are put in
    // upper case: 20 from the first line and 10 from the second.
    EXPECT_EQ(r[0].letters, "ACGTACGTACGTACGTACGTACGTACGTAC");
    // Flattened into pairs so that keys, lines and their order can be compared in one step.
    std::vector<std::pair<std::string, std::vector<std::string>>> fields;
    for (const auto& f : r[0].fields) fields.push_back({f.key, f.lines});
    // An indented subkeyword such as ORGANISM is a field of its own. FEATURES, BASE COUNT and
    // ORIGIN do not appear among the fields.
    const std::vector<std::pair<std::string, std::vector<std::string>>> want = {
        {"LOCUS", {"ONE                       30 bp    DNA     linear"}},
        {"DEFINITION", {"first entry,", "on two lines."}},
        {"ACCESSION", {"X00001 X00002"}},
        {"SOURCE", {"Homo sapiens"}},
        {"ORGANISM", {"Homo sapiens", "Eukaryota; Metazoa."}},
    };
    EXPECT_EQ(fields, want);
    ASSERT_EQ(r[0].features.size(), 2u);
    const flatfile::Feature& cds = r[0].features[1];
    EXPECT_EQ(cds.key, "CDS");
    // Continuation lines of a location are joined without the indentation, even where it holds a
    // tab.
    EXPECT_EQ(cds.location, "join(2..5,9..12)");
    // Lines count from 1 over the whole text, and the one kept is the line with the feature key.
    EXPECT_EQ(cds.line, 10);
    // How wrapped lines are joined depends on the qualifier: the note gets a blank between its
    // lines, the translation none, since a blank would break up the protein.
    EXPECT_EQ(cds.qualifiers, (std::vector<std::string>{"/gene=\"a\"", "/note=\"two words\"", "/translation=\"MKLV\""}));
}

TEST(FlatFile, EmblEntry) {
    const std::string text =
        "ID   TWO; SV 1; linear; DNA; STD; INV; 12 BP.\n"
        "XX\n"
        "AC   Y00001; Y00002;\n"
        "XX\n"
        "DE   second\n"
        "DE   entry\n"
        "RN   [1]\n"
        "RN   [2]\n"
        "FH   Key             Location/Qualifiers\n"
        "FT   CDS             <1..>6\n"
        "FT                   /note=\"x\"\n"
        "XX\n"
        "SQ   Sequence 12 BP;\n"
        "     ggggcccctt aa                                                      12\n"
        "//\n";
    std::vector<Record> r = read(text);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].format, Format::embl);
    // The name ends before the semicolon.
    EXPECT_EQ(r[0].name, "TWO");
    // The running count at the end of the sequence line is not taken as sequence.
    EXPECT_EQ(r[0].letters, "GGGGCCCCTTAA");
    std::vector<std::string> keys;
    for (const auto& f : r[0].fields) keys.push_back(f.key);
    // Neighbouring DE lines merge into one field, but each RN line starts a new one, so that
    // separate references stay apart. The FT and SQ lines are not kept as fields.
    EXPECT_EQ(keys, (std::vector<std::string>{"ID", "XX", "AC", "XX", "DE", "RN", "RN", "FH", "XX"}));
    EXPECT_EQ(r[0].fields[4].lines, (std::vector<std::string>{"second", "entry"}));
    ASSERT_EQ(r[0].features.size(), 1u);
    EXPECT_EQ(r[0].features[0].location, "<1..>6");
    EXPECT_EQ(r[0].features[0].qualifiers, std::vector<std::string>{"/note=\"x\""});
    EXPECT_EQ(r[0].features[0].line, 10);
}

// The letters agree with the sequence file reader's fixtures.
TEST(FlatFile, FixturesGiveTheSequenceReadersLetters) {
    std::vector<Record> gb = read(fixture("gbentry.gb")), embl = read(fixture("emblent.emb"));
    ASSERT_EQ(gb.size(), 2u);
    EXPECT_EQ(gb[0].name, "TEST1");
    // The expected file ends with a newline, which the letters do not have.
    EXPECT_EQ(gb[0].letters + "\n", fixture("gbentry.txt"));
    EXPECT_EQ(gb[1].letters.size(), 70u);
    ASSERT_EQ(embl.size(), 1u);
    EXPECT_EQ(embl[0].letters + "\n", fixture("emblent.txt"));
}

TEST(FlatFile, FastaAndBareLettersAmongEntries) {
    const std::string text =
        "acgt\n\n"
        ">x y;z\nAC\n\nGT\r\n"
        "ID   E; SV\nSQ\n     ac\n//\n"
        "\n>\n";
    // With FASTA allowed, letters before any header form a bare record, and a header line ends the
    // record before it. Blank lines inside a record are skipped.
    std::vector<Record> r = read(text, true);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].format, Format::bare);
    EXPECT_EQ(r[0].letters, "ACGT");
    EXPECT_EQ(r[1].format, Format::fasta);
    // The name is the first word of the header, while the title keeps the whole line.
    EXPECT_EQ(r[1].name, "x");
    EXPECT_EQ(r[1].title, "x y;z");
    EXPECT_EQ(r[1].letters, "ACGT");
    EXPECT_EQ(r[2].format, Format::embl);
    EXPECT_EQ(r[2].letters, "AC");
    EXPECT_EQ(r[3].format, Format::fasta);
    // A header with nothing after the sign still makes a record, with an empty name.
    EXPECT_EQ(r[3].name, "");
    // Without FASTA, text before the first entry is a release header.
    r = read("GBPRI1.SEQ   Genetic Sequence Data Bank\n\nLOCUS       A\n//\n\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].name, "A");
}

TEST(FlatFile, BrokenLayouts) {
    struct Case {
        std::string text;
        bool fasta;
        long line;
        const char* message;
    } cases[] = {
        {"LOCUS       A  4 bp\nORIGIN\n        1 acgt\n", false, 3, "the last entry does not end with //"},
        {"LOCUS       A\nORIGIN\n        1 acgt\nLOCUS       B\n//\n", false, 4,
         "the entry before this line does not end with //"},
        {">a\nACGT\nLOCUS       B\nORIGIN\n>c\n//\n", true, 5, "the entry before this line does not end with //"},
        {"LOCUS       A\n//\nnoise\n", false, 3, "text between entries: noise"},
        {"LOCUS       A\nORIGIN\n        1 ac*t\n//\n", false, 3, "unexpected character '*' in the sequence"},
        {"LOCUS       A\nDefinition  x\n//\n", false, 2, "not a GenBank line: Definition  x"},
        {"ID   X; SV 1\nxx nonsense\n//\n", false, 2, "not an EMBL line: xx nonsense"},
        {"ID   X\nSQ\nACGT\n//\n", false, 3, "not a sequence line: ACGT"},
        {"LOCUS       A\nFEATURES\n        CDS   1..2\n//\n", false, 3, "misplaced feature table line: CDS   1..2"},
        {"LOCUS       A\nFEATURES\n                     /gene=\"x\"\n//\n", false, 3,
         "feature table text before the first feature key"},
        {"LOCUS\n//\n", false, 1, "the entry has no name on its LOCUS line"},
        {"ID   ; SV 1\n//\n", false, 1, "the entry has no name on its ID line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Record> r;
        flatfile::Error error;
        EXPECT_FALSE(flatfile::read_records(c.text, c.fasta, &r, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.message, c.message);
    }
}

// Messages quote at most a line's worth: 77 characters of a long line or
// location, then "...".
TEST(FlatFile, MessagesQuoteAtMostALine) {
    const std::string x(5000, 'x');
    // The cut form is 80 characters long, dots included. Where the quoted line begins with other
    // text, substr drops as many x as that text is long: "Definitio" has 9 characters, so 68 x
    // remain before the dots.
    const std::string cut = std::string(77, 'x') + "...";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"LOCUS       A\n//\n" + x + "\n", "text between entries: " + cut},
        {"LOCUS       A\nDefinitio" + x + "\n//\n", "not a GenBank line: Definitio" + cut.substr(9)},
        {"ID   X; SV 1\nxx " + x + "\n//\n", "not an EMBL line: xx " + cut.substr(3)},
        {"LOCUS       A\nFEATURES\n        CDS" + x + "\n//\n", "misplaced feature table line: CDS" + cut.substr(3)},
        {"LOCUS       A\nDefinition  " + std::string(68, 'y') + "\n//\n",
         "not a GenBank line: Definition  " + std::string(68, 'y')},  // 80 characters: whole
    };
    // A text of exactly 80 characters is quoted whole; only longer ones are cut to 77 and the
    // dots.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 30));
        std::vector<Record> r;
        flatfile::Error error;
        EXPECT_FALSE(flatfile::read_records(c.text, false, &r, &error));
        EXPECT_EQ(error.message, c.message);
    }
    // The closing bracket is added when the entry is put together; it lies far behind the 77
    // characters compared at the end.
    std::string wide = "join(";
    for (int k = 0; k < 400000; ++k) wide += (k ? "," : "") + std::to_string(k + 1);
    std::vector<Record> r;
    flatfile::Error error;
    ASSERT_TRUE(flatfile::read_records("LOCUS       A\nFEATURES             Location/Qualifiers\n     CDS             " +
                                           wide + ")\n//\n",
                                       false, &r, &error));
    const std::vector<flatfile::Cds> cds = flatfile::cds_features(r.at(0));
    ASSERT_EQ(cds.size(), 1u);
    // Only the stored location text is shortened. The parts come from the full text, so all of
    // them are there.
    EXPECT_EQ(cds[0].parts.size(), 400000u);
    EXPECT_EQ(cds[0].location, wide.substr(0, 77) + "...");
}

TEST(FlatFile, CdsFeatures) {
    const std::string text =
        "LOCUS       C                         30 bp    DNA\n"
        "FEATURES             Location/Qualifiers\n"
        "     gene            1..30\n"
        "     CDS             join(1..3,7..9)\n"
        "                     /gene=\"g1 x\"\n"
        "                     /locus_tag=\"t1\"\n"
        "                     /translation=\"M A\n"
        "                     K\"\n"
        "     CDS             complement(join(<10..12,20..22))\n"
        "                     /locus_tag=\"t2\"\n"
        "                     /product=\"p2\"\n"
        "                     /codon_start=2\n"
        "                     /translation=\"M*\"\n"
        "     CDS             join(1..3,X1.1:5..9)\n"
        "     CDS             join(1..3,complement(5..9))\n"
        "     CDS             join(1..3,gap(10),20..22)\n"
        "     CDS             9..3\n"
        "     CDS             5^6\n"
        "                     /pseudo\n"
        "                     /product=\"p7\"\n"
        "                     /codon_start=7\n"
        "     CDS             join(1..x)\n" +
        std::string("ORIGIN\n//\n");
    std::vector<Record> r = read(text);
    ASSERT_EQ(r.size(), 1u);
    std::vector<flatfile::Cds> c = flatfile::cds_features(r[0]);
    // The gene feature is skipped, but each CDS gives an element, even the last one, whose
    // location cannot be read.
    ASSERT_EQ(c.size(), 8u);
    struct Want {
        const char* parts;
        // A location can be readable and still not usable: parts in another entry, on mixed
        // strands, next to a gap or with the ends reversed are listed but ruled out. The parts
        // come in transcript order, so the complement starts with 20..22. The site 5^6 is reduced
        // to position 5 alone, which part_text shows as 5^5.
        bool readable, usable, minus;
    } want[] = {
        {"1..3,7..9", true, true, false},
        {"c20..22,c<10..12", true, true, true},
        {"1..3,@5..9", true, false, false},
        {"1..3,c5..9", true, false, false},
        {"1..3,20..22", true, false, false},
        {"9..3", true, false, false},
        {"5^5", true, true, false},
        {"", false, false, false},
    };
    for (std::size_t k = 0; k < c.size(); ++k) {
        SCOPED_TRACE(c[k].location);
        std::string parts;
        for (const Part& p : c[k].parts) parts += (parts.empty() ? "" : ",") + part_text(p);
        EXPECT_EQ(parts, want[k].parts);
        EXPECT_EQ(c[k].readable, want[k].readable);
        EXPECT_EQ(c[k].usable, want[k].usable);
        EXPECT_EQ(c[k].minus, want[k].minus);
    }
    EXPECT_EQ(c[0].line, 4);
    // The gene qualifier wins over locus_tag, and locus_tag over product: the first CDS has the
    // first two, the second has the last two, and the seventh has only a product.
    EXPECT_EQ(c[0].gene, "g1 x");
    // Blanks inside the translation are removed too, not just the line break.
    EXPECT_EQ(c[0].translation, "MAK");
    EXPECT_FALSE(c[0].is_pseudogene());
    EXPECT_EQ(c[1].gene, "t2");
    EXPECT_EQ(c[1].codon_start, 2);
    EXPECT_TRUE(c[1].is_pseudogene());  // a stop in the translation
    EXPECT_TRUE(c[2].is_pseudogene());  // no translation
    EXPECT_TRUE(c[6].pseudo);
    EXPECT_EQ(c[6].gene, "p7");
    // The entry says 7, but a reading frame can only start at 1, 2 or 3, so the value falls back
    // to 1.
    EXPECT_EQ(c[6].codon_start, 1);  // out of range

    // Counts positions from the other end for a minus-strand CDS: on 30 letters position p becomes
    // 31 - p, so 20..22 turns into 9..11. The ends swap places, and the open mark moves with its
    // end: <10..12 becomes 19..>21.
    std::vector<Part> own = flatfile::on_own_strand(c[1], 30);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(part_text(own[0]), "c9..11");
    EXPECT_EQ(part_text(own[1]), "c19..>21");
    // On the plus strand the positions stay as they are.
    EXPECT_EQ(part_text(flatfile::on_own_strand(c[0], 30)[1]), "7..9");
}

TEST(FlatFile, GzipOrPlainFiles) {
    // The process number keeps test runs going on at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("orv_flatfile_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string text = "LOCUS       A\nORIGIN\n        1 acgt\n//\n";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream((dir / "a.gb").string(), std::ios::binary) << text;
    gzFile gz = gzopen((dir / "a.gb.gz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    gzputs(gz, text.c_str());
    gzclose(gz);
    // The length is given because the gzip header contains zero bytes, which would end a plain C
    // string early. The header is followed by data that cannot be unpacked, so the file opens but
    // fails while being read.
    std::ofstream((dir / "bad.gz").string(), std::ios::binary) << std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage", 18);

    std::string got, error;
    EXPECT_TRUE(flatfile::read_file((dir / "a.gb").string(), &got, &error));
    EXPECT_EQ(got, text);
    // Emptied so that the text of the plain file cannot pass for the result of the compressed one.
    got.clear();
    EXPECT_TRUE(flatfile::read_file((dir / "a.gb.gz").string(), &got, &error));
    EXPECT_EQ(got, text);
    EXPECT_FALSE(flatfile::read_file((dir / "none.gb").string(), &got, &error));
    // Messages begin with the path as it was passed in, and opening and reading failures are told
    // apart.
    EXPECT_EQ(error, (dir / "none.gb").string() + ": cannot open");
    EXPECT_FALSE(flatfile::read_file((dir / "bad.gz").string(), &got, &error));
    EXPECT_EQ(error, (dir / "bad.gz").string() + ": read error (damaged gzip data?)");
    fs::remove_all(dir);
}
