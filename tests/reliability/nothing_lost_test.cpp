// The program end to end: the results file holds everything written on
// every way out, files that are only read keep their bytes and times, and
// nothing but EXONS.RES and the screenshots is written.
#include <gtest/gtest.h>

#include <map>

#include "support/files.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

struct FileState {
    std::string bytes;
    fs::file_time_type mtime;
    fs::perms perms;
    bool operator==(const FileState&) const = default;
};

// Every file below `root` by relative path, shots/ left out.
std::map<std::string, FileState> snapshot(const fs::path& root) {
    std::map<std::string, FileState> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (rel == "shots" || rel.rfind("shots/", 0) == 0) continue;
        if (e.is_regular_file())
            files[rel] = {read_file(e.path()), fs::last_write_time(e.path()), fs::status(e.path()).permissions()};
        else
            files[rel + "/"] = {};
    }
    return files;
}

// Sets every file's modification time to one well in the past, so that any
// rewrite, even of the same bytes, shows.
void age(const fs::path& root) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) fs::last_write_time(e.path(), old);
}

// Drive C as ./run lays it out: data files, example sequences, the example
// bank and its list.
struct Drive {
    TempDir dir;
    Drive() {
        install_data(dir.path);
        for (const char* name : {"svf.seq", "ddah.seq", "bank.nom"}) copy_example(name, dir.path);
        fs::copy(fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK", dir / "GENBANK");
    }
    Result run(const std::string& keys) const { return run_program(dir.path, keys); }
    std::string results() const { return read_file(dir / "EXONS.RES"); }
};

const std::string USER_RUN = "Enter text:svf.seq Enter ";
const std::string BANK_RUN = "Down Enter text:bank.nom Enter ";

}  // namespace

TEST(NothingWrittenButResults, RunsLeaveEveryOtherFileAsItWas) {
    for (const std::string& keys : {USER_RUN + "Esc Esc", BANK_RUN + "Enter Enter Enter Enter Enter",
                                   BANK_RUN + "!Esc Enter Esc", std::string("Esc")}) {
        SCOPED_TRACE(keys);
        Drive drive;
        age(drive.dir.path);
        std::map<std::string, FileState> before = snapshot(drive.dir.path);
        const Result r = drive.run(keys);
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<std::string, FileState> after = snapshot(drive.dir.path);
        ASSERT_EQ(after.count("EXONS.RES"), 1u);
        after.erase("EXONS.RES");
        before.erase("EXONS.RES");
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, state] : before) {
            ASSERT_EQ(after.count(name), 1u) << name << " is gone";
            EXPECT_TRUE(after[name] == state) << name << " changed";
        }
        for (const auto& [name, state] : after) EXPECT_EQ(before.count(name), 1u) << name << " was written";
    }
}

TEST(ResultsFile, CompleteOnEveryWayOut) {
    Drive reference;
    ASSERT_EQ(reference.run(USER_RUN + "Esc Esc").status, 0);
    const std::vector<std::string> full = sections(reference.results());
    ASSERT_EQ(full.size(), 2u);
    ASSERT_GT(full[0].size(), 100u) << "the reference run found no regions";
    ASSERT_EQ(reference.run(BANK_RUN + "Enter Enter Enter Enter Enter").status, 0);
    const std::vector<std::string> bank_full = sections(reference.results());
    ASSERT_EQ(bank_full.size(), 5u);

    // A pass cut short by Esc still writes its header line.
    const std::string direct_header = full[0].substr(0, full[0].find("********\r\n", 12) + 12);
    const std::string inverted_header = full[1].substr(0, full[1].find("********\r\n", 12) + 10);
    ASSERT_EQ(direct_header.substr(direct_header.size() - 4), "\r\n\r\n");

    struct Case {
        const char* how;
        std::string keys;
        bool broken_matrix;  // donor.mat unusable: the first site search ends the program
        int status;
        std::string results;
    } cases[] = {
        {"normal end", USER_RUN + "Esc Esc", false, 0, full[0] + full[1]},
        {"key script used up at the first wait", USER_RUN, false, 0, full[0] + full[1]},
        {"Esc at the source menu", "Esc", false, 0, ""},
        {"Esc in the file picker", "Enter Esc", false, 0, ""},
        {"Esc during the direct pass", USER_RUN + "!Esc Esc Esc", false, 0, direct_header + full[1]},
        {"Esc during the inverted pass", USER_RUN + "Esc !Esc Esc", false, 0, full[0] + inverted_header},
        {"Esc during both passes", USER_RUN + "!Esc Esc !Esc Esc", false, 0, direct_header + inverted_header},
        {"fatal exit after the results file was made", USER_RUN + "Esc Esc", true, 1, direct_header},
        {"bank run used up: Esc at the first wait ends the list", BANK_RUN, false, 0, bank_full[0]},
        {"Esc after the first entry", BANK_RUN + "Esc", false, 0, bank_full[0]},
        {"Esc typed ahead in the second entry", BANK_RUN + "Enter !Esc Esc", false, 0,
         bank_full[0] + bank_full[1].substr(0, bank_full[1].find("\r\n\r\n", 2) + 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Drive drive;
        if (c.broken_matrix) write_file(drive.dir / "donor.mat", "not a matrix\n");
        const Result r = drive.run(c.keys);
        EXPECT_EQ(r.status, c.status) << r.err;
        ASSERT_TRUE(fs::exists(drive.dir / "EXONS.RES"));
        EXPECT_EQ(drive.results(), c.results);
    }
}
