#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sequence/seqread.h"

namespace {

namespace fs = std::filesystem;

// Drive C holds the fixtures, drive D a fresh folder for generated files.
class SeqRead : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        temp_ = fs::temp_directory_path() / ("orv_seqread_" + std::to_string(::getpid()));
        fs::create_directories(temp_);
        platform::Settings settings;
        settings.display = "headless";
        settings.drives['C' - 'A'] = ORV_TEST_DIR "/sequence/data";
        settings.drives['D' - 'A'] = temp_.string();
        platform::init(settings);
    }
    static void TearDownTestSuite() { fs::remove_all(temp_); }

    static std::string write_temp(const std::string& name, const std::string& content) {
        std::ofstream(temp_ / name, std::ios::binary) << content;
        return "D:\\" + name;
    }

    // Reads with the program's limit; the name starts as "unchanged".
    int read(const std::string& path, int maxlength = 9999) {
        name_.assign(200, '\0');
        std::strcpy(name_.data(), "unchanged");
        seq_.assign(10000, '#');
        return READ_ONE_NUCL_SEQ(path.c_str(), name_.data(), seq_.data(), maxlength, scratch_.data());
    }
    std::string seq() const { return seq_.c_str(); }
    std::string name() const { return name_.c_str(); }

    static fs::path temp_;
    std::string name_, seq_;
    std::vector<u8> scratch_ = std::vector<u8>(30000, 0xEE);
};
fs::path SeqRead::temp_;

std::string fixture_text(const char* file) {
    std::ifstream in(fs::path(ORV_TEST_DIR "/sequence/data") / file);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST_F(SeqRead, Layouts) {
    struct Case {
        const char* file;
        const char* seq;
        const char* name;
    };
    const Case cases[] = {
        // bare lines: case folded, ambiguity letters and signs kept, other bytes dropped
        {"bare.seq", "ACGTUACGTUMRWSYKVHDBXN.?-$ACGTACGTACGTACGT", "unchanged"},
        {"title.seq", "ACGTACGTTTGG", ">MY SEQ 1"},  // CR LF line ends
        {"human.seq", "ACGTACGT", "HUMAN GENE"},     // the last line with a context word
        {"notes.seq", "ACGT", ">SAMPLE A"},          // free text, then a title line
        {"blankend.seq", "ACGT", "unchanged"},       // an empty line ends the block
        {"blanks.seq", "ACGT", "unchanged"},         // so does a line of blanks
        {"nline.seq", "ACGT", "unchanged"},          // ten N and a number: a text line
        {"cds.seq", "CDSACGT", "unchanged"},         // all in the alphabet: sequence
        {"noseq.seq", "", "unchanged"},
        // flat files: numbered lines; the short last line counts; one entry only
        {"gbentry.gb", nullptr, "DEFINITION TEST SEQUENCE, PARTIAL CDS."},
        {"emblent.emb", nullptr, "DE TEST CLONE."},
        // the same letters as gbentry.gb in an EMBL entry with XX and FT lines:
        // only the SQ block is sequence
        {"emblxx.emb", nullptr, "FT /GENE=\"TST\""},
    };
    for (const Case& c : cases) {
        std::string expected = c.seq ? c.seq : fixture_text(c.file == std::string("emblent.emb") ? "emblent.txt" : "gbentry.txt");
        EXPECT_EQ(read(c.file), static_cast<int>(expected.size())) << c.file;
        EXPECT_EQ(seq(), expected) << c.file;
        EXPECT_EQ(name(), c.name) << c.file;
    }
    EXPECT_EQ(fixture_text("gbentry.txt").size(), 250u);
    EXPECT_EQ(fixture_text("emblent.txt").size(), 64u);
}

TEST_F(SeqRead, LineRecords) {
    ASSERT_EQ(read("title.seq"), 12);
    const u8 title[6] = {SEQINP_NAME, 1, 1, 0, 0, 42};
    const u8 bases[6] = {SEQINP_SEQUENCE, 1, 0, 0, 100, 100};
    EXPECT_EQ(std::vector<u8>(scratch_.begin(), scratch_.begin() + 6), std::vector<u8>(title, title + 6));
    EXPECT_EQ(std::vector<u8>(scratch_.begin() + 8, scratch_.begin() + 14), std::vector<u8>(bases, bases + 6));
}

// Records of lines whose raw bytes differ from their cleaned text: lower
// case, tabs, control and high bytes, digits, and an EMBL header whose last
// line has no line end.
TEST_F(SeqRead, RecordsOfRawLines) {
    const std::string path = write_temp("RAW.SEQ", std::string("  gene x\tPART 2\n") + "acgt\tac\x01gt\n" +
                                                       "Ac gT 12\n" + "\xe9NNNN\x7f" "7\n" + "ID   X\n" + "acgtacgt");
    ASSERT_EQ(read(path), 12);
    EXPECT_EQ(seq(), "ACGTACGTACGT");
    EXPECT_EQ(name(), "GENE X PART 2");
    const std::vector<u8> records = {
        SEQINP_NAME, 1, 1, 1, 33, 60, 0, 0,          SEQINP_SEQUENCE, 1, 0, 0, 100, 100, 0, 0,
        SEQINP_SEQUENCE, 1, 1, 0, 100, 66, 0, 0,     SEQINP_TEXT, 1, 1, 0, 0, 80, 0, 0,
        SEQINP_TEXT, 1, 1, 0, 0, 66, 1, 0,           SEQINP_TEXT, 1, 0, 0, 100, 100, 1, 0,
        0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
    };
    EXPECT_EQ(std::vector<u8>(scratch_.begin(), scratch_.begin() + 56), records);
}

TEST_F(SeqRead, MissingFileChangesNothing) {
    std::vector<u8> before = scratch_;
    EXPECT_EQ(read("C:\\NOFILE.SEQ"), 0);
    EXPECT_EQ(name(), "unchanged");
    EXPECT_EQ(seq_[0], '#');
    EXPECT_EQ(scratch_, before);
}

TEST_F(SeqRead, Limits) {
    struct Case {
        const char* label;
        std::string content;
        int maxlength;
        std::string seq;
    };
    const std::string a199(199, 'A'), a198(198, 'A');
    std::string bases12000, lines600;
    for (int i = 0; i < 12000; ++i) bases12000 += "ACGT"[i * 7 % 4];
    std::string wrapped;
    for (size_t i = 0; i < bases12000.size(); i += 60) wrapped += bases12000.substr(i, 60) + "\n";
    for (int i = 0; i < 600; ++i) lines600 += "C\n";
    const Case cases[] = {
        // a 199-character read leaves its line end as an empty piece that ends the block
        {"199", a199 + "\nCCCC\n", 9999, a199},
        {"198", a198 + "\nCCCC\n", 9999, a198 + "CCCC"},
        {"maxlength", wrapped, 9999, bases12000.substr(0, 9998)},
        {"maxlength 1", "ACGT\n", 1, ""},
        // the limit at a line end, and one letter before it
        {"limit at a line end", "ACGT\nacgt\n", 9, "ACGTACGT"},
        {"limit inside the last line", "ACGT\nacgt\n", 8, "ACGTACG"},
        {"499 reads", lines600, 9999, std::string(499, 'C')},
    };
    for (const Case& c : cases) {
        std::string path = write_temp("LIMIT.SEQ", c.content);
        EXPECT_EQ(read(path, c.maxlength), static_cast<int>(c.seq.size())) << c.label;
        EXPECT_EQ(seq(), c.seq) << c.label;
    }
}

// Whatever the file holds, the reader stays inside its buffers.
TEST_F(SeqRead, HostileFiles) {
    struct Case {
        const char* label;
        std::string content;
        std::string seq;
    };
    std::string many_lines, first_499;
    for (int i = 0; i < 100000; ++i) many_lines += "ACGT\n";
    for (int i = 0; i < 499; ++i) first_499 += "ACGT";
    const Case cases[] = {
        {"NUL in a line", std::string("AC\0GT\nTTTT\n", 11), "ACTTTT"},
        {"bytes above 127", "AC\xE9\xFFGT\n\x80\x81TT\n", "ACGTTT"},
        {"no final line end", "ACGT\nGG", "ACGTGG"},
        {"a million-byte line", std::string(1000000, 'G'), std::string(9998, 'G')},
        {"100 000 lines", many_lines, first_499},
    };
    for (const Case& c : cases) {
        std::string path = write_temp("HOSTILE.SEQ", c.content);
        EXPECT_EQ(read(path), static_cast<int>(c.seq.size())) << c.label;
        EXPECT_EQ(seq(), c.seq) << c.label;
        EXPECT_EQ(name(), "unchanged") << c.label;
    }
}

TEST(SeqLineTests, Measures) {
    struct Case {
        const char* line;  // already cleaned
        int letters, nonseq, contexts, atgcu, alphabet;
    };
    const Case cases[] = {
        {"NNNNNNNNNN 10", 1, 1, 0, 0, 83},
        {"241 ACGTACGTAC", 1, 1, 0, 100, 76},  // digits do not count in the ACGTU share
        {"ACGT 64", 1, 1, 0, 100, 66},
        {"12 345", 0, 1, 0, 0, 0},
        {">MY SEQ 1", 1, 1, 0, 0, 42},
        {"HUMAN GENE", 1, 1, 1, 33, 77},
        {"CDS", 1, 0, 0, 33, 100},
        {"ACGU-$.?", 1, 0, 0, 50, 100},
        {"", 0, 0, 0, 0, 0},
        {"AC\tGEN", 1, 0, 0, 100, 100},  // a tab ends the scan
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TEST_LETTERS(c.line), c.letters) << c.line;
        EXPECT_EQ(TEST_NONSEQ_BYTES(c.line), c.nonseq) << c.line;
        EXPECT_EQ(TEST_CONTEXTS(c.line), c.contexts) << c.line;
        EXPECT_EQ(TEST_ATGCU_PART(c.line), c.atgcu) << c.line;
        EXPECT_EQ(TEST_NONSEQ_BYTES_PART(c.line), c.alphabet) << c.line;
    }
    for (const char* word : {"PART", "STRAIN", "CLO", "LIN", "ORF", "DIR", "REV", "NOR", "GEN", "FIL", "BANK"})
        EXPECT_EQ(TEST_CONTEXTS((std::string("X ") + word + "Y").c_str()), 1) << word;
    EXPECT_EQ(PRESENT_IN_SEQ_BYTES('-'), 1);
    EXPECT_EQ(PRESENT_IN_SEQ_BYTES('E'), 0);
    EXPECT_EQ(PRESENT_IN_SEQ_BYTES(0), 0);
}

TEST(SeqLineTests, Cleaning) {
    const std::pair<const char*, const char*> compress_cases[] = {
        {"  AC   GT  T ", "AC GT T"}, {"   ", ""}, {"", ""}, {"ACGT", "ACGT"}, {" A", "A"}};
    for (auto [in, out] : compress_cases) {
        std::string s = in;
        compress(s.data());
        EXPECT_STREQ(s.c_str(), out) << '"' << in << '"';
    }
    std::string s = "\tA\x7f\xe9~\x1f\n";
    del_contr_seqinp(s.data());
    EXPECT_EQ(s, " A  ~  ");
}

}  // namespace
