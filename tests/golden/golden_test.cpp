// Golden outputs: the batch tool's results, GFF3 and proteins for every
// example on the bundled data, and the program's screens of one example,
// faithful and with --extended.
// ORV_UPDATE_GOLDEN=1 rewrites the expected files instead of comparing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "support/files.h"
#include "support/png.h"
#include "support/process.h"
#include "support/testdata.h"
#include "support/text.h"

using namespace orv_test;

namespace {

// Comparisons read this folder and update runs write into it, so an update changes the test
// sources themselves.
const fs::path GOLDEN = fs::path(ORV_TEST_DIR) / "golden";
const fs::path DATA = fs::path(ORV_SOURCE_DIR) / "data";

// Only the exact value "1" turns updating on; unset, empty, "0" or "yes" all leave the tests
// comparing.
bool updating() {
    const char* v = std::getenv("ORV_UPDATE_GOLDEN");
    return v && std::strcmp(v, "1") == 0;
}


// The first few differing lines of two texts, numbered from 1.
std::string text_diff(const std::string& want, const std::string& got) {
    std::vector<std::string> a = lines_of(want), b = lines_of(got);
    std::ostringstream out;
    int shown = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()) && shown < 5; i++) {
        // A null pointer marks a text that has run out, which keeps a missing line distinct from
        // an empty one.
        const std::string* x = i < a.size() ? &a[i] : nullptr;
        const std::string* y = i < b.size() ? &b[i] : nullptr;
        if (x && y && *x == *y) continue;
        out << "line " << i + 1 << ":\n  want: " << (x ? *x : "(none)") << "\n  got:  "
            << (y ? *y : "(none)") << "\n";
        shown++;
    }
    // check_text asks for a diff only when the bytes differ, so finding no differing line means
    // the difference is lost in splitting the text into lines.
    if (!shown) out << "same lines, different bytes (line ends?)\n";
    return out.str();
}

// Compares an output with its golden file, or rewrites the golden file.
void check_text(const fs::path& got_path, const std::string& golden_name) {
    SCOPED_TRACE(golden_name);
    std::string got = read_file(got_path);
    // Comes before the update branch, so an update run cannot store an empty golden file. A failed
    // ASSERT leaves only this function, and the calling test goes on to its next file.
    ASSERT_FALSE(got.empty()) << got_path << " is empty or missing";
    if (updating()) {
        write_file(GOLDEN / golden_name, got);
        return;
    }
    std::string want = read_file(GOLDEN / golden_name);
    // Comparing inside EXPECT_TRUE keeps both full texts out of the failure message; text_diff
    // supplies a few lines instead.
    EXPECT_TRUE(want == got) << golden_name << " differs:\n" << text_diff(want, got);
}

// Compares decoded pixels, not file bytes, so two PNGs that are compressed differently but show
// the same picture pass. An update copies the file as it is.
void check_png(const fs::path& got_path, const std::string& golden_name) {
    SCOPED_TRACE(golden_name);
    Png got, want;
    // Decoding before the update branch keeps an unreadable screenshot from becoming the golden
    // one.
    ASSERT_TRUE(read_png(got_path, &got)) << got_path << " cannot be read";
    if (updating()) {
        fs::copy_file(got_path, GOLDEN / golden_name, fs::copy_options::overwrite_existing);
        return;
    }
    ASSERT_TRUE(read_png(GOLDEN / golden_name, &want)) << golden_name << " cannot be read";
    // The sizes have to agree before the loop, which indexes both buffers by the length of the
    // wanted one.
    ASSERT_EQ(got.width, want.width) << golden_name << ": width";
    ASSERT_EQ(got.height, want.height) << golden_name << ": height";
    size_t differing = 0;
    // Each pixel takes three bytes: a 2 x 1 picture has 6, visited at i = 0 and 3. Counting the
    // differences gives one message instead of one per pixel.
    for (size_t i = 0; i < want.rgb.size(); i += 3) {
        if (std::memcmp(&want.rgb[i], &got.rgb[i], 3) != 0) differing++;
    }
    EXPECT_EQ(differing, 0u) << golden_name << ": " << differing << " pixels differ";
}

// Puts the data files into the folder that serves as the program's drive. The batch tests need no
// copies, since they pass DATA through --data.
void install_bundled_data(const fs::path& dir) {
    for (const char* f : {"PREP16_6.wrk", "accep.mat", "donor.mat"}) {
        fs::copy_file(DATA / f, dir / f, fs::copy_options::overwrite_existing);
    }
}

}  // namespace

TEST(Golden, BatchOutputsOfEveryExample) {
    for (const char* name : {"ltbtnf", "ddah", "svf"}) {
        SCOPED_TRACE(name);
        // A fresh folder for each example, so an output that was not written cannot be masked by
        // the previous example's file of the same name.
        TempDir dir;
        std::string file = std::string(name) + ".seq";
        copy_example(file, dir.path);
        Result r = run_batch({"--data", DATA.string(), "--out", "out.res", "--gff3", "out.gff3",
                              "--proteins", "out.faa", file},
                             dir.path);
        ASSERT_EQ(r.status, 0) << r.err;
        check_text(dir / "out.res", std::string(name) + ".res");
        check_text(dir / "out.gff3", std::string(name) + ".gff3");
        check_text(dir / "out.faa", std::string(name) + ".faa");
    }
}

TEST(Golden, BatchOutputsOfTheExampleBank) {
    TempDir dir;
    fs::path examples = fs::path(ORV_SOURCE_DIR) / "examples";
    Result r = run_batch({"--data", DATA.string(), "--bank", (examples / "GENBANK").string(),
                          "--entries", (examples / "bank.nom").string(), "--out", "out.res",
                          "--gff3", "out.gff3", "--proteins", "out.faa"},
                         dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    check_text(dir / "out.res", "bank.res");
    check_text(dir / "out.gff3", "bank.gff3");
    check_text(dir / "out.faa", "bank.faa");
}

TEST(Golden, ProgramScreensOfBothPasses) {
    TempDir drive;
    install_bundled_data(drive.path);
    copy_example("ltbtnf.seq", drive.path);
    // The words after shot: name the saved screens, so "direct" and "inverted" have to match the
    // loop below, which expects a .txt and a .png for each.
    Result r = run_program(drive.path, "Enter text:ltbtnf.seq Enter shot:direct Esc shot:inverted Esc");
    ASSERT_EQ(r.status, 0) << r.err;
    check_text(drive / "EXONS.RES", "program.res");
    for (const char* pass : {"direct", "inverted"}) {
        check_text(drive / "shots" / (std::string(pass) + ".txt"), std::string("program.") + pass + ".txt");
        check_png(drive / "shots" / (std::string(pass) + ".png"), std::string("program.") + pass + ".png");
    }
}

TEST(Golden, ExtendedProgramScreensOfBothPasses) {
    TempDir drive;
    install_bundled_data(drive.path);
    copy_example("ltbtnf.seq", drive.path);
    fs::create_directories(drive / "shots");
    // The same key script as in the test above, now with --extended and its environment spelled
    // out. Its results go to separate extended.* golden files, so updating one mode leaves the
    // other's expectations alone.
    Result r = run(fs::path(ORV_BIN_DIR) / "orvellacite", {"--extended"}, drive.path,
                   {{"ORVELLACITE_DISPLAY", "headless"},
                    {"ORVELLACITE_KEYS", "Enter text:ltbtnf.seq Enter shot:direct Esc shot:inverted Esc"},
                    {"ORVELLACITE_SHOTS", (drive / "shots").string()},
                    {"ORVELLACITE_DRIVE_C", drive.path.string()}});
    ASSERT_EQ(r.status, 0) << r.err;
    check_text(drive / "EXONS.RES", "extended.res");
    for (const char* pass : {"direct", "inverted"}) {
        check_text(drive / "shots" / (std::string(pass) + ".txt"), std::string("extended.") + pass + ".txt");
        check_png(drive / "shots" / (std::string(pass) + ".png"), std::string("extended.") + pass + ".png");
    }
}
