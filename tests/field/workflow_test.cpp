// The sharding workflow run locally: its merged files equal one batch run
// over the same records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "support/files.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

// Tries the PATH directories in order and returns the first in which name exists, or an empty
// path, which each test takes as its cue to skip. Only existence is checked, not permission to
// execute. With PATH "/usr/local/bin:/usr/bin" and the file only in the second, the result is
// "/usr/bin/" plus the name.
fs::path on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    // getenv gives null for an unset PATH, and a string cannot be built from null; the empty text
    // makes the loop end at once.
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        // An empty element, as between two colons, would join to the bare name and so be looked up
        // in the current directory.
        if (!dir.empty() && fs::exists(fs::path(dir) / name)) return fs::path(dir) / name;
    }
    return {};
}

}  // namespace

TEST(Workflow, ShardsMergeToOneRun) {
    fs::path snakemake = on_path("snakemake");
    if (snakemake.empty()) GTEST_SKIP() << "snakemake is not installed (Debian package snakemake)";
    TempDir d;
    fs::create_directories(d / "data");
    install_data(d / "data");
    // One multi-record flat file of the annotated examples, one FASTA file.
    std::string flat;
    // The files are joined with nothing between them, so each has to end its own last line for the
    // next record to start on a fresh one.
    for (const char* n : {"ddah", "svf", "ltbtnf"}) {
        flat += read_file(fs::path(ORV_SOURCE_DIR) / "bench" / "peers" / (std::string(n) + ".gb"));
    }
    write_file(d / "many.gb", flat);
    std::string fa;
    for (const char* n : {"svf.seq", "ddah.seq"}) {
        fa += read_file(fs::path(ORV_SOURCE_DIR) / "examples" / n);
    }
    write_file(d / "two.fa", fa);

    // Both paths travel in one inputs= value, in the order in which the batch run below names
    // them. The comparisons cover whole files, so record order matters.
    std::string inputs = (d / "many.gb").string() + " " + (d / "two.fa").string();
    Result r = run(snakemake,
                   {"-s", (fs::path(ORV_SOURCE_DIR) / "workflow" / "Snakefile").string(), "--cores", "3",
                    "--quiet", "--directory", d.path.string(), "--config", "inputs=" + inputs, "shards=3",
                    "batch=" + (fs::path(ORV_BIN_DIR) / "orvellacite-batch").string(),
                    "data=" + (d / "data").string(), "tile=3000,300"},
                   d.path, {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // The reference run repeats the workflow's data, inputs and 3000,300 tiling. If one of these
    // differed, a mismatch would no longer point to the sharding.
    r = run_batch({"--data", "data", "--records", "--tile", "3000,300", "--out", "one.res", "--gff3", "one.gff3",
                   "--proteins", "one.fa", "many.gb", "two.fa"},
                  d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string merged = read_file(d / "orvellacite" / "EXONS.RES");
    // 5501-8500 spans 8500 - 5501 + 1 = 3000 positions, the tile length asked for. Finding it
    // shows that tiling took place, which two equally untiled outputs would not reveal.
    EXPECT_NE(merged.find("(file ltbtnf:5501-8500)"), std::string::npos);
    EXPECT_EQ(merged, read_file(d / "one.res"));
    EXPECT_EQ(read_file(d / "orvellacite" / "regions.gff3"), read_file(d / "one.gff3"));
    EXPECT_EQ(read_file(d / "orvellacite" / "proteins.fa"), read_file(d / "one.fa"));
}

TEST(Workflow, ShardsABanksEntryList) {
    fs::path snakemake = on_path("snakemake");
    if (snakemake.empty()) GTEST_SKIP() << "snakemake is not installed (Debian package snakemake)";
    TempDir d;
    install_data(d.path);
    fs::path bank = fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK";
    fs::path list = fs::path(ORV_SOURCE_DIR) / "examples" / "bank.nom";
    Result r = run(snakemake,
                   {"-s", (fs::path(ORV_SOURCE_DIR) / "workflow" / "Snakefile").string(), "--cores", "2",
                    "--quiet", "--directory", d.path.string(), "--config", "bank=" + bank.string(),
                    "entries=" + list.string(), "shards=2",
                    "batch=" + (fs::path(ORV_BIN_DIR) / "orvellacite-batch").string(), "data=" + d.path.string()},
                   d.path, {});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The workflow call above passes no tile=, while this run spells out 9998,1000, so the
    // equality below also ties the workflow's own tiling to these numbers. No protein file is
    // requested or compared here.
    r = run_batch({"--data", ".", "--tile", "9998,1000", "--bank", bank.string(), "--entries", list.string(),
                   "--out", "one.res", "--gff3", "one.gff3"},
                  d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    // If one shard held everything, the equalities below could pass without the merge having
    // joined anything.
    EXPECT_NE(read_file(d / "orvellacite" / "shards" / "1.seq"), "");  // both shards have entries
    EXPECT_EQ(read_file(d / "orvellacite" / "EXONS.RES"), read_file(d / "one.res"));
    EXPECT_EQ(read_file(d / "orvellacite" / "regions.gff3"), read_file(d / "one.gff3"));
}

// Run from a folder of its own with no batch= or data=: the tool and the
// data are found beside the Snakefile (its project's build/bin and data),
// else the tool on PATH with its own installed data; neither found is a
// clear error before any shard is written.
TEST(Workflow, DefaultsFromAnyFolder) {
    fs::path snakemake = on_path("snakemake");
    if (snakemake.empty()) GTEST_SKIP() << "snakemake is not installed (Debian package snakemake)";
    TempDir d;
    // Both projects get a Snakefile, but only "project" is given build/bin and data below. "lone"
    // has nothing beside its Snakefile and so has to fall back on PATH.
    for (const char* project : {"project", "lone"}) {
        fs::create_directories(d / project / "workflow");
        // A real copy places the Snakefile inside the temporary project, so a search beside it
        // starts there and not in the source tree.
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "workflow" / "Snakefile", d / project / "workflow" / "Snakefile");
    }
    fs::create_directories(d / "project" / "build");
    fs::create_directory_symlink(ORV_BIN_DIR, d / "project" / "build" / "bin");
    fs::create_directories(d / "project" / "data");
    install_data(d / "project" / "data");
    fs::create_directories(d / "elsewhere");
    copy_example("svf.seq", d / "elsewhere");
    copy_example("ddah.seq", d / "elsewhere");

    // A fixed PATH keeps the test's own directories out of the search. The last run relies on none
    // of these three holding orvellacite-batch.
    const std::string system_path = "/usr/local/bin:/usr/bin:/bin";
    // Runs the workflow from "elsewhere" with the given project's Snakefile and PATH. snakemake is
    // passed by its full path because the replaced PATH may not contain the directory where
    // on_path found it.
    auto workflow = [&](const char* project, const std::string& path) {
        // Output left by an earlier call could be taken as up to date, and its shards folder would
        // spoil the last check of this test.
        fs::remove_all(d / "elsewhere" / "orvellacite");
        // env sets PATH in place of the test's own.
        return run("/usr/bin/env",
                   {"PATH=" + path, snakemake.string(), "-s", (d / project / "workflow" / "Snakefile").string(),
                    "--cores", "2", "--quiet", "--config", "inputs=svf.seq ddah.seq", "shards=2"},
                   d / "elsewhere", {});
    };
    // Reads the file at each call, so it has to be called before the next workflow(), which
    // deletes the folder.
    auto merged = [&] { return read_file(d / "elsewhere" / "orvellacite" / "EXONS.RES"); };

    Result r = workflow("project", system_path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = run_batch({"--data", (d / "project" / "data").string(), "--records", "--out", "one.res", "svf.seq",
                   "ddah.seq"},
                  d / "elsewhere");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(merged(), read_file(d / "elsewhere" / "one.res"));

    r = workflow("lone", std::string(ORV_BIN_DIR) + ":" + system_path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // No --data here: the tool picks its own data, as it has to in the "lone" workflow run being
    // compared. one.res from the first comparison is replaced.
    r = run_batch({"--records", "--out", "one.res", "svf.seq", "ddah.seq"}, d / "elsewhere");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(merged(), read_file(d / "elsewhere" / "one.res"));

    r = workflow("lone", system_path);
    EXPECT_NE(r.status, 0);
    EXPECT_NE((r.out + r.err).find("orvellacite-batch not found"), std::string::npos) << r.out << r.err;
    // workflow() removed the folder of the previous run, so a shards folder found here could only
    // come from this failed one.
    EXPECT_FALSE(fs::exists(d / "elsewhere" / "orvellacite" / "shards"));
}
