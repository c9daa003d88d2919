// The batch tool: its options, its exit statuses, and its results file
// against the program's for the same files under the same names.
#include <gtest/gtest.h>

#include "batch/options.h"
#include "support/files.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

// Argument strings are taken by value, because argv needs writable char pointers. argv[0] is the
// tool's own name, as in a real command line, so the caller's list starts at argv[1].
batch::ParseResult parse(std::vector<std::string> args, batch::BatchOptions* opt, std::string* error) {
    std::vector<char*> argv;
    std::string name = "orvellacite-batch";
    argv.push_back(name.data());
    for (std::string& a : args) argv.push_back(a.data());
    return batch::parse_batch_args(static_cast<int>(argv.size()), argv.data(), opt, error);
}

// The program's results file for one file chosen by typing its name.
std::string program_results(const fs::path& drive_c, const std::string& name) {
    // The typed name matters to the result, since it shows in the headings of the results file.
    // The status is checked with EXPECT because gtest's ASSERT macros need a function returning
    // void; after a failure the file is still read and the caller compares whatever it holds.
    Result r = run_program(drive_c, "Enter text:" + name + " Enter Esc Esc");
    EXPECT_EQ(r.status, 0) << r.err;
    return read_file(drive_c / "EXONS.RES");
}

// Pairs of the example's name and the name it is copied under. The upper-case name is both typed
// into the program and passed to the batch tool, so the headings of the two results files can
// match byte for byte.
const char* const EXAMPLES[][2] = {
    {"ltbtnf.seq", "LTBTNF.SEQ"}, {"svf.seq", "SVF.SEQ"}, {"ddah.seq", "DDAH.SEQ"}};

}  // namespace

// One BatchOptions object goes through all the parses, so the test also covers what is left over
// from an earlier call.
TEST(BatchOptions, Parsing) {
    batch::BatchOptions opt;
    std::string error;
    ASSERT_EQ(parse({"a.seq"}, &opt, &error), batch::ParseResult::run);
    EXPECT_EQ(opt.out, "EXONS.RES");
    EXPECT_EQ(opt.jobs, 1);
    EXPECT_FALSE(opt.direct_only);
    EXPECT_TRUE(opt.data_dir.empty());
    EXPECT_TRUE(opt.png_dir.empty());

    // A value may follow its option as the next argument ("--out", "r.res") or after an equals
    // sign ("--data=d"). "--" ends the options, which is how "--b.seq" becomes a file name.
    ASSERT_EQ(parse({"--out", "r.res", "--data=d", "--png", "p", "--direct-only", "--jobs", "3",
                     "a.seq", "--", "--b.seq"},
                    &opt, &error),
              batch::ParseResult::run);
    EXPECT_EQ(opt.out, "r.res");
    EXPECT_EQ(opt.data_dir, "d");
    EXPECT_EQ(opt.png_dir, "p");
    EXPECT_TRUE(opt.direct_only);
    EXPECT_EQ(opt.jobs, 3);
    // The earlier parse had already stored "a.seq" in this object. Exactly two names here show
    // that a parse starts a new list; appending would have given three.
    EXPECT_EQ(opt.files, (std::vector<std::string>{"a.seq", "--b.seq"}));
    EXPECT_FALSE(opt.extended || opt.quiet || opt.progress);

    ASSERT_EQ(parse({"--extended", "--quiet", "--progress", "a.seq"}, &opt, &error), batch::ParseResult::run);
    EXPECT_TRUE(opt.extended && opt.quiet && opt.progress);
    EXPECT_FALSE(batch::records_mode(opt));

    // Help is returned even with a file named after it, and the version needs no file at all.
    EXPECT_EQ(parse({"--help", "a.seq"}, &opt, &error), batch::ParseResult::help);
    EXPECT_EQ(parse({"--version"}, &opt, &error), batch::ParseResult::version);

    // Each entry is a whole command line that must be refused: a job count of zero, below zero or
    // with trailing characters, an option whose value is absent or empty, an unknown option, or a
    // plain switch given a value.
    const std::vector<std::string> bad[] = {
        {},                       // no files
        {"--jobs", "0", "a"},     {"--jobs", "2x", "a"}, {"--jobs", "-1", "a"},
        {"--out"},                {"--out=", "a"},       {"--frobnicate", "a"},
        {"--direct-only=yes", "a"},
        {"--extended=yes", "a"},  {"--quiet=1", "a"},
        {"--extended", "--tile", "5000,500", "a"},  // whole records: no windows
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.empty() ? "(none)" : args[0]);
        // Cleared so that text found after the call must come from this parse and not from the one
        // before.
        error.clear();
        EXPECT_EQ(parse(args, &opt, &error), batch::ParseResult::error);
        EXPECT_FALSE(error.empty());
    }
}

// The program handles the examples one at a time, and its results joined in order are the expected
// bytes. The batch tool gets the three files in one run and must write the same, whatever the
// number of workers.
TEST(BatchTool, SameResultsFileAsTheProgram) {
    TempDir drive;
    install_data(drive.path);
    std::string expected, expected_direct;
    for (const auto& e : EXAMPLES) {
        copy_example(e[0], drive.path, e[1]);
        std::string one = program_results(drive.path, e[1]);
        expected += one;
        // The first section is the direct strand's, which is what a --direct-only run has to
        // produce for that file.
        expected_direct += sections(one).at(0);
    }
    // Without this check, two results files that both reported no coding regions would pass as
    // equal.
    ASSERT_NE(expected.find("Best possible coding regions"), std::string::npos);

    TempDir out;
    std::vector<std::string> files;
    for (const auto& e : EXAMPLES) files.push_back((drive / e[1]).string());
    // Job counts below, equal to and above the number of files. The output has to follow the order
    // of the arguments, not the order in which workers finish.
    for (const char* jobs : {"1", "2", "3", "8"}) {
        SCOPED_TRACE(jobs);
        std::vector<std::string> args = {"--out", (out / "r.res").string(), "--jobs", jobs};
        args.insert(args.end(), files.begin(), files.end());
        Result r = run_batch(args, drive.path);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(out / "r.res"), expected);
    }
    std::vector<std::string> args = {"--out", (out / "d.res").string(), "--direct-only", "--jobs", "2"};
    args.insert(args.end(), files.begin(), files.end());
    ASSERT_EQ(run_batch(args, drive.path).status, 0);
    EXPECT_EQ(read_file(out / "d.res"), expected_direct);
}

// Data, working folder and input lie in three separate folders, so a path resolved against the
// wrong one fails the test.
TEST(BatchTool, DataFolderAndScreenshots) {
    TempDir data, work, elsewhere;
    install_data(data.path);
    copy_example("svf.seq", elsewhere.path, "SVF.SEQ");
    // The program in a folder holding the data; the batch tool anywhere else
    // with --data; the input given by a relative path from there.
    fs::path drive = data.path;
    copy_example("svf.seq", drive, "SVF.SEQ");
    std::string expected = program_results(drive, "SVF.SEQ");

    // With no --out, the results go to EXONS.RES in the working folder. The relative "shots"
    // folder lies there too, and the test does not create it beforehand.
    Result r = run_batch({"--data", data.path.string(), "--png", "shots",
                          (fs::relative(elsewhere / "SVF.SEQ", work.path)).string()},
                         work.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(work / "EXONS.RES"), expected);
    for (const char* png : {"SVF.SEQ.direct.png", "SVF.SEQ.inverted.png"}) {
        std::string bytes = read_file(work / "shots" / png);
        // A PNG file opens with one non-text byte followed by these three letters.
        EXPECT_EQ(bytes.substr(1, 3), "PNG") << png;
    }

    // A screenshot that cannot be written fails the run, which still
    // cleans up its work folder.
    TempDir tmp;
    // A folder standing under the screenshot's own name makes the write fail even for a user whom
    // file permissions would not stop.
    fs::create_directories(work / "blocked" / "SVF.SEQ.direct.png");
    // Calls run directly in order to set TMPDIR. The tool's work folder then lands in tmp, which
    // must be empty again once the run has failed.
    r = run(fs::path(ORV_BIN_DIR) / "orvellacite-batch",
            {"--data", data.path.string(), "--png", "blocked", (elsewhere / "SVF.SEQ").string()}, work.path,
            {{"TMPDIR", tmp.path.string()}});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(tmp.path));
}

// Status 1 stands for a data folder that cannot be used, and 2 for bad arguments, inputs or
// outputs. A failure must print exactly one line naming its cause, and refused runs must leave the
// input and data files untouched.
TEST(BatchTool, ExitStatuses) {
    TempDir data, broken, empty, work;
    install_data(data.path);
    install_data(broken.path);
    // The full data is installed first and this one file then replaced, so donor.mat is the only
    // possible cause of the failure.
    write_file(broken / "donor.mat", "title\n 0 0 100 50\nskip\n");
    copy_example("svf.seq", work.path, "SVF.SEQ");
    fs::create_directory(work / "folder");
    std::string seq = (work / "SVF.SEQ").string();
    // Kept from before the runs, because one case names this very file as its --out.
    const std::string donor = read_file(data / "donor.mat");
    // Clashing paths are spelled differently on purpose, such as "./SVF.SEQ" against "SVF.SEQ", or
    // a relative "r.res" against its absolute path. Comparing the argument strings would miss
    // these clashes.
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;  // in the one-line message
    } cases[] = {
        {{"--data", data.path.string(), seq}, 0, ""},
        {{"--data", empty.path.string(), seq}, 1, "PREP16_6.wrk"},
        {{"--data", (work / "nothing").string(), seq}, 1, "nothing"},
        {{"--data", broken.path.string(), seq}, 1, "donor.mat"},
        {{"--data", data.path.string(), (work / "missing.seq").string()}, 2, "missing.seq"},
        {{"--data", data.path.string(), (work / "folder").string()}, 2, "folder"},
        {{"--data", data.path.string(), "--out", (work / "no/such/dir/r.res").string(), seq}, 2, "r.res"},
        {{"--data", data.path.string(), "--out", (work / "./SVF.SEQ").string(), seq}, 2, "SVF.SEQ"},
        {{"--data", data.path.string(), "--gff3", (work / "SVF.SEQ").string(), seq}, 2, "--gff3"},
        {{"--data", data.path.string(), "--proteins", seq, seq}, 2, "--proteins"},
        {{"--data", data.path.string(), "--out", "r.res", "--gff3", (work / "r.res").string(), seq}, 2,
         "--gff3"},
        {{"--data", data.path.string(), "--gff3", "x", "--proteins", "./x", seq}, 2, "--proteins"},
        {{"--data", data.path.string(), "--out", (data / "donor.mat").string(), seq}, 2, "donor.mat"},
        {{"--bogus", seq}, 2, "--bogus"},
        {{}, 2, "no sequence files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
        Result r = run_batch(c.args, work.path);
        EXPECT_EQ(r.status, c.status) << r.err;
        // The one-line rule is for failures; a successful run may print what it likes.
        if (c.status == 0) continue;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file(work / "SVF.SEQ"), read_file(fs::path(ORV_SOURCE_DIR) / "examples" / "svf.seq"));
    EXPECT_EQ(read_file(data / "donor.mat"), donor);
    Result help = run_batch({"--help"}, work.path);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--jobs N"), std::string::npos);
    Result version = run_batch({"--version"}, work.path);
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 tests for a prefix: it yields 0 if the output begins with this text,
    // and npos otherwise.
    EXPECT_EQ(version.out.rfind("orvellacite-batch ", 0), 0u);
}

// A dictionary of another size is read as it is, with one warning however
// many workers read it.
TEST(BatchTool, ShortDictionaryIsWarnedAboutOnce) {
    TempDir data, work;
    install_data(data.path);
    const std::string whole = read_file(data / "PREP16_6.wrk");
    // Cuts the file to its first 1000000 bytes, so the bits for hexamer numbers from 8000000 up
    // are absent.
    write_file(data / "PREP16_6.wrk", whole.substr(0, 1000000));
    copy_example("svf.seq", work.path, "SVF.SEQ");
    copy_example("ddah.seq", work.path, "DDAH.SEQ");
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        Result r = run_batch({"--data", data.path.string(), "--jobs", jobs, "SVF.SEQ", "DDAH.SEQ"}, work.path);
        ASSERT_EQ(r.status, 0) << r.err;
        // Comparing the whole of stderr is what catches a repeated warning. With three jobs and
        // two files, more than one worker can come to read the dictionary.
        EXPECT_EQ(r.err, "warning: the hexamer dictionary PREP16_6.wrk holds 1000000 bytes, not "
                         "2097152; the bits it lacks read as 0\n");
    }
}
