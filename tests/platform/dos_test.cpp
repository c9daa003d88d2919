// DOS paths over host folders: drives, letter case, aliases, masks, and
// the line ends of text streams.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"
#include "support/files.h"

namespace fs = std::filesystem;
using orv_test::TempDir;

namespace {

std::string read_all(std::FILE* f) {
    std::string s;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

std::string read_dos(const char* path, const char* mode = "rb") {
    std::FILE* f = dos::fopen(path, mode);
    if (!f) return "<fail>";
    std::string s = read_all(f);
    std::fclose(f);
    return s;
}

class DosFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        c.write("a.seq", "A");
        c.write("b.SEQ", "BB");
        c.write("noext", "N");
        c.write("Long File Name.seq", "L1");
        c.write("longfilename2.seq", "L2");
        c.write("README.TXT", "upper");
        c.write("readme.txt", "lower");
        c.write("x.seqq", "X");
        c.write(".hidden", "H");
        c.write("Sub/inner.dat", "I");
        d.write("GENBANK/NDIC.BAN", "bank");
        platform::Settings s;
        s.display = "headless";
        s.drives[2] = c.path.string();
        s.drives[3] = d.path.string();
        platform::init(s);
    }
    TempDir c, d;
};

TEST_F(DosFiles, ResolvesDosPathsInsideTheDrive) {
    struct Case {
        const char* path;
        const char* content;
    } cases[] = {
        {"C:\\a.seq", "A"},
        {"a.seq", "A"},
        {"A.SEQ", "A"},
        {"c:B.seq", "BB"},
        {"\\Sub\\INNER.DAT", "I"},
        {"C:sub/inner.dat", "I"},
        {"sub\\..\\..\\..\\a.seq", "A"},  // ".." at the root stays there
        {"\\..\\Sub\\.\\inner.dat", "I"},
        {"LONGFI~1.SEQ", "L1"},
        {"longfi~2.seq", "L2"},
        {"Long File Name.seq", "L1"},  // the host name itself, any case
        {"readme.txt", "upper"},       // the earlier host name owns README.TXT
        {"README~1.TXT", "lower"},
        {"D:\\GENBANK\\NDIC.BAN", "bank"},
        {"d:\\genbank\\ndic.ban", "bank"},
        {"E:\\a.seq", "<fail>"},   // no such drive
        {"sub", "<fail>"},         // a directory
        {"C:\\", "<fail>"},
        {".hidden", "<fail>"},
        {"missing.txt", "<fail>"},
        {"a.seq\\x", "<fail>"},
    };
    for (const Case& k : cases) EXPECT_EQ(read_dos(k.path), k.content) << k.path;
    EXPECT_EQ(dos::getdisk(), 2);
}

TEST_F(DosFiles, CurrentDriveAndCreation) {
    platform::Settings s;
    s.drives[2] = c.path.string();
    s.drives[3] = d.path.string();
    s.current_drive = 'd';
    platform::init(s);
    EXPECT_EQ(dos::getdisk(), 3);
    EXPECT_EQ(read_dos("GENBANK\\NDIC.BAN"), "bank");

    std::FILE* f = dos::fopen("genbank\\Out.Res", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(fs::exists(d / "GENBANK/Out.Res"));
    // Writing an existing name in another case reuses that file.
    f = dos::fopen("C:\\A.SEQ", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(c.read("a.seq"), "new");
    EXPECT_FALSE(fs::exists(c / "A.SEQ"));

    EXPECT_EQ(dos::fopen("nodir\\x.txt", "w"), nullptr);
    EXPECT_EQ(dos::fopen("C:\\bad*name", "w"), nullptr);
    EXPECT_EQ(dos::fopen("C:\\a.seq", "rq"), nullptr);
    EXPECT_EQ(dos::fopen("F:\\x.txt", "w"), nullptr);
}

std::vector<std::string> find_all(const char* mask) {
    std::vector<std::string> names;
    dos::ffblk blk;
    for (int r = dos::findfirst(mask, &blk, 0); r == 0; r = dos::findnext(&blk))
        names.push_back(blk.ff_name);
    return names;
}

using Names = std::vector<std::string>;

TEST_F(DosFiles, DirectorySearchFollowsDosMaskRules) {
    struct Case {
        const char* mask;
        Names names;
    } cases[] = {
        {"*.*", {"LONGFI~1.SEQ", "README.TXT", "A.SEQ", "B.SEQ", "LONGFI~2.SEQ", "NOEXT",
                 "README~1.TXT", "X~1.SEQ"}},
        {"*", {"NOEXT"}},                 // no dot in the mask: no extension
        {"*.", {"NOEXT"}},
        {"*.seq", {"LONGFI~1.SEQ", "A.SEQ", "B.SEQ", "LONGFI~2.SEQ", "X~1.SEQ"}},
        {"?.SEQ", {"A.SEQ", "B.SEQ"}},
        {"A?.SEQ", {"A.SEQ"}},            // '?' also matches the padding
        {"LONG*XYZ.S*", {"LONGFI~1.SEQ", "LONGFI~2.SEQ"}},  // after '*' is ignored
        {"*.SE", {}},
        {"NOEXT", {"NOEXT"}},
        {"C:\\SUB\\*.*", {"INNER.DAT"}},
        {"c:sub\\I*", {}},
        {"D:\\GENBANK\\*.BAN", {"NDIC.BAN"}},
        {"E:\\*.*", {}},
        {"C:\\NOWHERE\\*.*", {}},
        {"", {}},
    };
    for (const Case& k : cases) EXPECT_EQ(find_all(k.mask), k.names) << k.mask;

    dos::ffblk blk;
    ASSERT_EQ(dos::findfirst("B.SEQ", &blk, 0), 0);
    EXPECT_EQ(blk.ff_fsize, 2);
    EXPECT_EQ(dos::findnext(&blk), -1);
    EXPECT_EQ(dos::findnext(&blk), -1);
}

TEST_F(DosFiles, SearchesRunSideBySide) {
    dos::ffblk a, b;
    ASSERT_EQ(dos::findfirst("*.SEQ", &a, 0), 0);
    ASSERT_EQ(dos::findfirst("*.TXT", &b, 0), 0);
    ASSERT_EQ(dos::findnext(&a), 0);
    EXPECT_STREQ(a.ff_name, "A.SEQ");
    ASSERT_EQ(dos::findnext(&b), 0);
    EXPECT_STREQ(b.ff_name, "README~1.TXT");
}

TEST_F(DosFiles, TextStreamsTranslateLineEnds) {
    std::FILE* f = dos::fopen("out.res", "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "line 1\nline 2\n\n");
    std::fclose(f);
    EXPECT_EQ(c.read("out.res"), "line 1\r\nline 2\r\n\r\n");

    f = dos::fopen("OUT.RES", "a");
    ASSERT_NE(f, nullptr);
    std::fputs("end\n", f);
    std::fclose(f);
    EXPECT_EQ(c.read("out.res"), "line 1\r\nline 2\r\n\r\nend\r\n");

    // A lone CR stays, CR LF reads as LF, ^Z ends the text.
    c.write("in.seq", std::string("x\r\ny\rz\r\n\x1A") + "after");
    EXPECT_EQ(read_dos("in.seq", "r"), "x\ny\rz\n");
    EXPECT_EQ(read_dos("in.seq", "rb"), std::string("x\r\ny\rz\r\n\x1A") + "after");
}

TEST_F(DosFiles, TextStreamPositionsCountTranslatedBytes) {
    // A CR LF pair across the 4096-byte read chunk.
    std::string big(4095, 'a');
    big += "\r\nsecond\r\nthird\r\n";
    c.write("big.txt", big);
    std::FILE* f = dos::fopen("big.txt", "r");
    ASSERT_NE(f, nullptr);
    std::vector<char> line(5000);
    ASSERT_NE(std::fgets(line.data(), 5000, f), nullptr);
    EXPECT_EQ(std::string(line.data()), std::string(4095, 'a') + "\n");
    long at = std::ftell(f);
    EXPECT_EQ(at, 4096);
    ASSERT_NE(std::fgets(line.data(), 5000, f), nullptr);
    EXPECT_STREQ(line.data(), "second\n");
    ASSERT_EQ(std::fseek(f, at, SEEK_SET), 0);
    ASSERT_NE(std::fgets(line.data(), 5000, f), nullptr);
    EXPECT_STREQ(line.data(), "second\n");
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 4096 + 7 + 6);
    std::fclose(f);

    // Update mode: overwrite after a seek, the file keeps CR LF.
    c.write("upd.txt", "ab\r\ncd\r\n");
    f = dos::fopen("upd.txt", "r+");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, 3, SEEK_SET), 0);
    std::fputs("CD\n", f);
    std::fclose(f);
    EXPECT_EQ(c.read("upd.txt"), "ab\r\nCD\r\n");
}

TEST_F(DosFiles, MappedPathsReadTheirFileOrHeldBytes) {
    // A mapped path needs no drive and no folder entry, takes either
    // separator and any letter case, and reads only.
    fs::path host = c.path / "Sub" / "inner.dat";
    dos::map_file("Z:\\IN.SEQ", host.string());
    EXPECT_EQ(read_dos("z:/in.seq"), "I");
    EXPECT_EQ(dos::fopen("Z:\\IN.SEQ", "w"), nullptr);
    EXPECT_EQ(errno, EACCES);

    // Held bytes read as a file of them would, in text and binary.
    const std::string held = std::string("x\r\ny\rz\r\n\x1A") + "after";
    dos::hold_file("Z:\\IN.SEQ", held);
    EXPECT_EQ(read_dos("Z:\\IN.SEQ", "r"), "x\ny\rz\n");
    EXPECT_EQ(read_dos("Z:\\IN.SEQ", "rb"), held);
    std::FILE* f = dos::fopen("Z:\\IN.SEQ", "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, 2, SEEK_SET), 0);
    EXPECT_EQ(read_all(f), "y\rz\n");
    std::fclose(f);

    // A pinned name keeps the file it named, not looked up again; unmapped,
    // the drive answers.
    dos::pin_file("readme.txt");
    EXPECT_EQ(read_dos("README.TXT"), "upper");
    fs::remove(c.path / "README.TXT");
    EXPECT_EQ(read_dos("README.TXT"), "<fail>");
    dos::unmap_file("readme.TXT");
    EXPECT_EQ(read_dos("README.TXT"), "lower");
    dos::unmap_file("Z:\\in.seq");
    EXPECT_EQ(read_dos("Z:\\IN.SEQ"), "<fail>");

    // Names pinned together keep their files too, in the folder and below
    // it; a name with no file stays unpinned.
    dos::pin_files({"readme.txt", "SUB\\INNER.DAT", "new.txt"});
    fs::remove(c.path / "readme.txt");
    fs::remove(c.path / "Sub" / "inner.dat");
    EXPECT_EQ(read_dos("README.TXT"), "<fail>");
    EXPECT_EQ(dos::fopen("sub\\inner.dat", "w"), nullptr);
    EXPECT_EQ(errno, EACCES);
    std::FILE* made = dos::fopen("new.txt", "w");
    EXPECT_NE(made, nullptr);
    if (made) std::fclose(made);
    dos::unmap_file("readme.txt");
    dos::unmap_file("sub\\inner.dat");

    // A stream on a descriptor writes a text file's line ends.
    int fd = ::open((c.path / "fd.res").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    f = dos::fdopen(fd, "w");
    ASSERT_NE(f, nullptr);
    std::fputs("a\nb\n", f);
    std::fclose(f);
    EXPECT_EQ(c.read("fd.res"), "a\r\nb\r\n");
}

}  // namespace
