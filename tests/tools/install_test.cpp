// What every executable answers about itself, and an installed copy of the
// build: executables, data and man pages in place, the data found beside the
// executables wherever the copy is moved.
#include <gtest/gtest.h>
#include <zlib.h>

#include "support/files.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

const char* const kExecutables[] = {"orvellacite",        "orvellacite-batch", "orvellacite-mkbank",
                                    "orvellacite-mkdict", "orvellacite-mkmat", "orvellacite-evaluate",
                                    "orvellacite-train"};

TEST(Tools, HelpAndVersion) {
    TempDir dir("tools_help");
    for (const char* exe : kExecutables) {
        for (const char* option : {"--help", "-h", "--version"}) {
            SCOPED_TRACE(std::string(exe) + " " + option);
            Result r = run(fs::path(ORV_BIN_DIR) / exe, {option}, dir.path, {});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            const std::string first = option == std::string("--version") ? std::string(exe) + " 0.1.0"
                                                                          : "usage: " + std::string(exe);
            EXPECT_EQ(r.out.rfind(first, 0), 0u) << r.out;
        }
    }
    EXPECT_TRUE(fs::is_empty(dir.path));  // none of them touches a file
}

// gzip of `bytes`.
std::string gzipped(const std::string& bytes, const fs::path& scratch) {
    gzFile gz = gzopen(scratch.c_str(), "wb");
    gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(gz);
    return read_file(scratch);
}

// A file gzipped twice is named as such, not read as its bytes.
TEST(Tools, DoublyCompressedInput) {
    TempDir dir("tools_gz");
    const std::string fasta = ">P1\nMKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGTQDNLSGAEKAVQVKVKALPDAQ\n";
    write_file(dir / "twice.fa.gz", gzipped(gzipped(fasta, dir / "once.gz"), dir / "twice.gz"));
    struct Case {
        const char* tool;
        std::vector<std::string> args;
    } cases[] = {
        {"orvellacite-mkdict", {"--out", (dir / "out.wrk").string(), (dir / "twice.fa.gz").string()}},
        {"orvellacite-train", {"--out", (dir / "out.model").string(), (dir / "twice.fa.gz").string()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Result r = run(fs::path(ORV_BIN_DIR) / c.tool, c.args, dir.path, {});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find((dir / "twice.fa.gz").string() + ": compressed twice (gunzip it once more)"),
                  std::string::npos)
            << r.err;
        for (unsigned char ch : r.err) EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch < 127)) << r.err;
    }
}

TEST(Install, PrefixHoldsEverythingAndMoves) {
    TempDir root("install");
    const fs::path prefix = root / "prefix";
    Result inst = run(ORV_CMAKE_COMMAND, {"--install", ORV_BUILD_DIR, "--prefix", prefix.string()}, root.path, {});
    ASSERT_EQ(inst.status, 0) << inst.out << inst.err;
    for (const char* exe : kExecutables) {
        EXPECT_TRUE(fs::exists(prefix / "bin" / exe)) << exe;
#ifdef ORV_MAN_PAGES
        EXPECT_GT(fs::file_size(prefix / "share/man/man1" / (std::string(exe) + ".1")), 0u) << exe;
#endif
    }
    for (const char* data : {"PREP16_6.wrk", "accep.mat", "donor.mat", "extended.model"}) {
        EXPECT_EQ(read_file(prefix / "share/orvellacite" / data), read_file(fs::path(ORV_SOURCE_DIR) / "data" / data))
            << data;
    }

    // Moved elsewhere and run from a folder with no data, without --data.
    const fs::path moved = root / "moved";
    fs::rename(prefix, moved);
    const fs::path work = root / "work";
    fs::create_directories(work);
    copy_example("ltbtnf.seq", work);
    Result r = run(moved / "bin/orvellacite-batch", {"ltbtnf.seq"}, work, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(work / "EXONS.RES"), read_file(fs::path(ORV_TEST_DIR) / "golden/ltbtnf.res"));

    // It is the installed copy's data that is read, not the build's: a
    // damaged matrix there ends the run.
    write_file(moved / "share/orvellacite/accep.mat", "not a matrix\n");
    r = run(moved / "bin/orvellacite-batch", {"ltbtnf.seq"}, work, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("accep.mat"), std::string::npos) << r.err;
}

}  // namespace
