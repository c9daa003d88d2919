// The batch tool loses nothing: its outputs replace the earlier ones only
// when complete, a stopped or failed run leaves them as they were and
// leaves no work folder, temporary file or worker behind, and no record
// name or output path makes it write where it must not.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/files.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

const fs::path BATCH = fs::path(ORV_BIN_DIR) / "orvellacite-batch";

// The letters of an example sequence file, without its title.
std::string example_letters(const std::string& name) {
    std::string text = read_file(fs::path(ORV_SOURCE_DIR) / "examples" / name);
    // Without a newline, find gives npos, and npos + 1 wraps to 0, so the whole text is returned.
    return text.substr(text.find('\n') + 1);
}

// A folder with the data files, a FASTA file of `records` records named
// r1, r2 ... and a temporary folder for the tool (TMPDIR).
struct Folder {
    TempDir dir;
    // With 0 records in.fa is written empty; the signal tests do this because they feed the tool
    // through open_pipe instead.
    explicit Folder(int records = 4) {
        install_data(dir.path);
        fs::create_directory(dir / "tmp");
        std::string fasta;
        const std::string letters = example_letters("ddah.seq");
        for (int r = 1; r <= records; r++) fasta += ">r" + std::to_string(r) + "\n" + letters;
        write_file(dir / "in.fa", fasta);
    }
    // A named pipe "in.fifo" holding the first `records` records of in.fa
    // (at most a pipe's buffer), kept open: the run analyses them and then
    // waits for more, however fast it is, until it is stopped.
    int open_pipe(int records) const {
        const std::string letters = example_letters("ddah.seq");
        std::string fasta;
        for (int r = 1; r <= records; r++) fasta += ">r" + std::to_string(r) + "\n" + letters;
        // mkfifo fails if the name exists, so this can be called once per Folder.
        EXPECT_EQ(mkfifo((dir / "in.fifo").c_str(), 0600), 0);
        // Read and write: opening does not wait for the reader.
        const int fd = open((dir / "in.fifo").c_str(), O_RDWR);
        EXPECT_GE(fd, 0);
        // This write happens before the tool starts, so nothing drains the pipe yet: more bytes
        // than its buffer holds would block the test here. While the returned descriptor stays
        // open the reader gets no end of file. The caller must close it.
        EXPECT_EQ(write(fd, fasta.data(), fasta.size()), static_cast<ssize_t>(fasta.size()));
        return fd;
    }
    // Everything in the folder that the tool may have left: temporary files
    // and work folders.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(dir.path)) {
            std::string name = e.path().filename().string();
            // rfind with position 0 can match only at the start, so this is a prefix test:
            // ".o.res.tmp" counts as left over, "o.res" does not. The walk also enters tmp, where
            // TMPDIR points.
            if (name.rfind('.', 0) == 0 || name.rfind("orvellacite-batch.", 0) == 0) found.push_back(name);
        }
        return found;
    }
};

// The tool started in its own process group in `cwd`, with TMPDIR=cwd/tmp.
pid_t start_batch(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> all = {BATCH.string()};
    all.insert(all.end(), args.begin(), args.end());
    // putenv keeps a pointer into this string instead of copying it, so the string must live until
    // execv. It is a local of the function, not of a smaller block.
    std::string tmpdir = "TMPDIR=" + (cwd / "tmp").string();
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Both the child and the parent set the group, since either may run first after the fork.
        // Whoever comes second changes nothing, and a caller can signal -pid as soon as
        // start_batch returns.
        setpgid(0, 0);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // The exit codes 126 (no such folder) and 127 (exec failed) tell a broken start from the
        // tool's own result.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        putenv(tmpdir.data());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    return pid;
}

// Reaps the child and folds both kinds of ending into one number, as a shell does: exit code 2
// gives 2, death by SIGINT (2) gives 130. An exit with code 130 therefore looks the same as that
// death.
int wait_status(pid_t pid) {
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Whether any process of the group is left, after a short grace for
// workers that end with their parent.
bool group_alive(pid_t group) {
    // Signal 0 delivers nothing and only asks whether the group has a member. The leader must have
    // been reaped with wait_status first, as a zombie still counts as one. The grace is 100 tries
    // of 20 ms, about 2 s, and ends early once the group is empty.
    for (int k = 0; k < 100; k++) {
        if (kill(-group, 0) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Runs the tool to its end with the folder as working directory, so tests can pass bare names such
// as "o.res". The data option goes in front of the caller's arguments.
Result batch_in(const Folder& f, std::vector<std::string> args) {
    args.insert(args.begin(), {"--data", f.dir.path.string()});
    return run(BATCH, args, f.dir.path, {{"TMPDIR", (f.dir / "tmp").string()}});
}

const std::vector<std::string> OUTPUTS = {"o.res", "o.gff3", "o.fa", "o.svg"};

// The file names must match OUTPUTS, which the planting and checking helpers go through.
std::vector<std::string> output_args() {
    return {"--out", "o.res", "--gff3", "o.gff3", "--proteins", "o.fa", "--overview", "o.svg"};
}

// Each file gets its own text, "old o.res" and so on, so outputs swapped with each other would be
// noticed as well as changed ones.
void plant_old_outputs(const Folder& f) {
    for (const std::string& o : OUTPUTS) write_file(f.dir / o, "old " + o);
}

void expect_old_outputs(const Folder& f) {
    for (const std::string& o : OUTPUTS) EXPECT_EQ(read_file(f.dir / o), "old " + o) << o;
}

}  // namespace

TEST(BatchStopped, SignalsLeaveEarlierOutputsAndNothingElse) {
    struct Case {
        int sig;
        // True sends the signal to the whole group, as Ctrl-C in a terminal does; false sends it
        // to the parent alone, which leaves the workers to be ended some other way.
        bool group;
        // The delays vary so that the signal meets the run at different stages, from 20 ms after
        // the start to 400 ms.
        int after_ms;
        int jobs;
    } cases[] = {
        {SIGINT, false, 50, 1},   {SIGINT, false, 400, 1}, {SIGTERM, false, 400, 4}, {SIGHUP, false, 150, 4},
        {SIGINT, true, 400, 1},   {SIGINT, true, 400, 4},  {SIGTERM, true, 20, 4},   {SIGXFSZ, false, 400, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.group ? " to the group" : " to the process") + " after " +
                     std::to_string(c.after_ms) + " ms, --jobs " + std::to_string(c.jobs));
        Folder f(0);
        plant_old_outputs(f);
        // Opened before the tool starts, so that the records are already waiting when it reads
        // in.fifo.
        const int pipe_fd = f.open_pipe(20);
        std::vector<std::string> args = {"--data", f.dir.path.string(), "--records", "--jobs", std::to_string(c.jobs)};
        for (const std::string& a : output_args()) args.push_back(a);
        args.push_back("in.fifo");
        pid_t pid = start_batch(args, f.dir.path);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.after_ms));
        kill(c.group ? -pid : pid, c.sig);
        // Holds whether the tool dies of the signal or catches it and exits with 128 plus its
        // number: for SIGTERM (15) both come out as 143.
        EXPECT_EQ(wait_status(pid), 128 + c.sig);
        // Closed only after the tool has ended; closing it earlier could give the run an end of
        // input and let it finish normally before the signal.
        close(pipe_fd);
        EXPECT_FALSE(group_alive(pid)) << "a worker is left";
        expect_old_outputs(f);
        EXPECT_EQ(f.leftovers(), std::vector<std::string>{});
    }
}

TEST(BatchStopped, KilledRunLeavesEarlierOutputsAndNoWorker) {
    Folder f(0);
    plant_old_outputs(f);
    const int pipe_fd = f.open_pipe(20);
    std::vector<std::string> args = {"--data", f.dir.path.string(), "--records", "--jobs", "4"};
    for (const std::string& a : output_args()) args.push_back(a);
    args.push_back("in.fifo");
    pid_t pid = start_batch(args, f.dir.path);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // SIGKILL cannot be caught, so the tool has no chance to tidy up. That is why this test checks
    // the old outputs and the workers but, unlike the other signal test, not the leftovers.
    kill(pid, SIGKILL);
    EXPECT_EQ(wait_status(pid), 128 + SIGKILL);
    close(pipe_fd);
    EXPECT_FALSE(group_alive(pid)) << "a worker outlived its parent";
    expect_old_outputs(f);
}

TEST(BatchFailed, EarlierOutputsStayAndNoTemporaryFileIsLeft) {
    struct Case {
        const char* how;
        // The good in.fa comes first, so the failure arrives in a run that also has 40 valid
        // records to work on.
        std::vector<std::string> inputs;
        std::string limit;  // ulimit -f in 512-byte blocks; empty: none
        int status;
    } cases[] = {
        {"an input the reader refuses", {"in.fa", "bad.gb"}, "", 2},
        {"a missing input", {"in.fa", "missing.fa"}, "", 2},
        {"a file size limit", {"in.fa"}, "8", 128 + SIGXFSZ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Folder f(40);
        write_file(f.dir / "bad.gb", "LOCUS       X 10 bp DNA\nFEATURES             Location/Qualifiers\n");
        plant_old_outputs(f);
        // The limit is set in the shell and inherited across exec: "8" allows files of 8 * 512 =
        // 4096 bytes. exec puts the tool in the shell's place, so the status that comes back is
        // the tool's own.
        std::string command = c.limit.empty() ? "" : "ulimit -f " + c.limit + "; ";
        command += "exec " + BATCH.string() + " --data . --records";
        for (const std::string& a : output_args()) command += " " + a;
        for (const std::string& i : c.inputs) command += " " + i;
        Result r = run("/bin/sh", {"-c", command}, f.dir.path, {{"TMPDIR", (f.dir / "tmp").string()}});
        EXPECT_EQ(r.status, c.status) << r.err;
        // Failing with the right status is not enough: something must also be said on standard
        // error.
        EXPECT_NE(r.err, "");
        expect_old_outputs(f);
        EXPECT_EQ(f.leftovers(), std::vector<std::string>{});
    }
}

TEST(BatchFailed, FullDiskIsReported) {
    Folder f;
    // Writes to /dev/full fail with "no space left on device". Trying one option at a time shows
    // that each output's write errors are noticed, and the message must name the path.
    for (const char* option : {"--out", "--gff3", "--proteins", "--overview"}) {
        SCOPED_TRACE(option);
        Result r = batch_in(f, {"--records", option, "/dev/full", "in.fa"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
    }
}

TEST(BatchOutputs, ConcurrentRunsLeaveOneWholeResult) {
    // 300 records against one makes the two results differ in size and in running time, so a
    // mixture or a cut-off file would match neither reference.
    Folder f(300);
    write_file(f.dir / "other.fa", ">other\n" + example_letters("svf.seq"));
    ASSERT_EQ(batch_in(f, {"--records", "--out", "a.res", "in.fa"}).status, 0);
    ASSERT_EQ(batch_in(f, {"--records", "--out", "b.res", "other.fa"}).status, 0);
    const std::string a = read_file(f.dir / "a.res"), b = read_file(f.dir / "b.res");
    // If the references were equal, the comparison below could not tell whose result was kept.
    ASSERT_NE(a, b);
    for (int round = 0; round < 3; round++) {
        // One run goes in a second thread while this thread does the other, both writing o.res.
        // The join must come before the read, or the file could still be replaced during it.
        // Either result may win, but both runs must report success.
        std::thread first([&] { EXPECT_EQ(batch_in(f, {"--records", "--out", "o.res", "in.fa"}).status, 0); });
        EXPECT_EQ(batch_in(f, {"--records", "--out", "o.res", "other.fa"}).status, 0);
        first.join();
        const std::string o = read_file(f.dir / "o.res");
        EXPECT_TRUE(o == a || o == b) << o.size() << " bytes";
    }
    EXPECT_EQ(f.leftovers(), std::vector<std::string>{});
}

// An output that exists is replaced as a whole: a link there becomes the
// file (its target stays), another name of the old file keeps the old
// bytes, and the mode of a replaced file stays.
TEST(BatchOutputs, ReplacedOutputsKeepModeAndOtherNames) {
    Folder f(1);
    write_file(f.dir / "old.res", "old");
    // Both names now share one file, so the chmod below applies to both. Writing into old.res in
    // place would also change other-name.res; putting a new file under the name leaves the old
    // bytes there.
    fs::create_hard_link(f.dir / "old.res", f.dir / "other-name.res");
    ASSERT_EQ(chmod((f.dir / "old.res").c_str(), 0640), 0);
    write_file(f.dir / "target.gff3", "target");
    // The relative target is resolved from the link's own folder, so it means the target.gff3
    // written above.
    fs::create_symlink("target.gff3", f.dir / "link.gff3");
    ASSERT_EQ(batch_in(f, {"--out", "old.res", "--gff3", "link.gff3", "in.fa"}).status, 0);
    EXPECT_EQ(read_file(f.dir / "other-name.res"), "old");
    EXPECT_NE(read_file(f.dir / "old.res").find("User SEQ"), std::string::npos);
    // The mask keeps the nine permission bits, and the expected value spells out 0640.
    EXPECT_EQ(fs::status(f.dir / "old.res").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_FALSE(fs::is_symlink(f.dir / "link.gff3"));
    EXPECT_EQ(read_file(f.dir / "target.gff3"), "target");
    EXPECT_EQ(f.leftovers(), std::vector<std::string>{});
}

TEST(BatchOutputs, DashIsStandardOutput) {
    Folder f;
    // Makes the reference files that the runs to standard output are compared with, byte for byte.
    ASSERT_EQ(batch_in(f, {"--records", "--out", "o.res", "--gff3", "o.gff3", "in.fa"}).status, 0);
    Result r = batch_in(f, {"--records", "--out", "-", "in.fa"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file(f.dir / "o.res"));
    // The main result goes to a file here, so standard output must hold the GFF3 text and nothing
    // else.
    r = batch_in(f, {"--records", "--out", "x.res", "--gff3", "-", "in.fa"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_file(f.dir / "o.gff3"));
    EXPECT_FALSE(fs::exists(f.dir / "-"));
    // Two outputs cannot share standard output, so this must be refused as a usage error.
    r = batch_in(f, {"--out", "-", "--proteins", "-", "in.fa"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.err;
}

TEST(BatchOutputs, NoOutputIsAnInputOrAnotherOutput) {
    Folder f;
    fs::copy(fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK", f.dir / "GENBANK");
    copy_example("bank.nom", f.dir.path);
    // o.res does not exist yet, so the clash between "--out o.res" and this link shows only by
    // following the link's path; there is no file to compare.
    fs::create_symlink("o.res", f.dir / "dangling.gff3");
    fs::create_symlink("GENBANK/nseq.ban", f.dir / "bank-link");
    // A second name for an input, with no link to follow: its path differs from bank.nom, and only
    // the identity of the file shows that they are the same.
    fs::create_hard_link(f.dir / "bank.nom", f.dir / "hard.nom");
    const std::string bank_file = read_file(f.dir / "GENBANK" / "nseq.ban");
    // Guards the later comparison, which would mean little if the bank file had been read as
    // empty.
    ASSERT_NE(bank_file, "");
    const std::vector<std::string> bank = {"--bank", "GENBANK", "--entries", "bank.nom"};
    struct Case {
        std::vector<std::string> args;
    } cases[] = {
        {{"--out", "GENBANK/nseq.ban"}},
        {{"--gff3", "bank-link"}},
        {{"--out", "o.res", "--gff3", "dangling.gff3"}},
        {{"--overview", "bank.nom"}},
        {{"--out", "hard.nom"}},
    };
    for (const Case& c : cases) {
        // The path after the first option serves as the label of the case.
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), bank.begin(), bank.end());
        Result r = batch_in(f, args);
        EXPECT_EQ(r.status, 2);
        // Counts newlines: the refusal must be exactly one line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(read_file(f.dir / "GENBANK" / "nseq.ban"), bank_file);
        EXPECT_TRUE(fs::is_symlink(f.dir / "dangling.gff3"));
        // The third case names o.res as a proper output, so its absence shows that the refusal
        // came before any output was put in place.
        EXPECT_FALSE(fs::exists(f.dir / "o.res"));
    }
}

TEST(BatchScreenshots, RecordNamesStayInTheFolder) {
    Folder f;
    const std::string letters = example_letters("svf.seq");
    const std::string long_id(300, 'a');
    const std::string abs_target = (f.dir / "abs").string();
    std::string fasta;
    // The names cover a step up, an absolute path, a duplicate, 300 letters, a missing subfolder,
    // a leading dot and a name whose picture file already exists as a link.
    for (const std::string& id : {std::string("../escaped"), abs_target + "/x", std::string("same"),
                                  std::string("same"), long_id, std::string("missing/dir/x"), std::string(".hidden"),
                                  std::string("victim")}) {
        fasta += ">" + id + "\n" + letters;
    }
    write_file(f.dir / "names.fa", fasta);
    fs::create_directories(f.dir / "abs");
    fs::create_directories(f.dir / "shots");
    write_file(f.dir / "outside.png", "keep");
    // This is the name the record "victim" would get. Writing through the link would overwrite
    // outside.png; replacing the link leaves it alone.
    fs::create_symlink(f.dir / "outside.png", f.dir / "shots" / "victim.direct.png");
    // The second round runs over the pictures of the first, so the count of eight below also
    // requires that they are replaced and not added to.
    for (const char* jobs : {"1", "8"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        Result r = batch_in(f, {"--records", "--direct-only", "--jobs", jobs, "--png", "shots", "--out", "o.res",
                                "names.fa"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(f.dir / "outside.png"), "keep");
        // From inside shots, "../escaped" would land here.
        EXPECT_FALSE(fs::exists(f.dir / "escaped.direct.png"));
        EXPECT_TRUE(fs::is_empty(f.dir / "abs"));
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(f.dir / "shots")) {
            // is_regular_file follows links, so a link to a regular file would pass it; the second
            // test rules that out.
            EXPECT_TRUE(e.is_regular_file() && !e.is_symlink()) << e.path();
            const std::string bytes = read_file(e.path());
            // A PNG file begins with one non-text byte and then these three letters, so the
            // comparison starts at index 1.
            EXPECT_EQ(bytes.substr(1, 3), "PNG") << e.path();
            names.push_back(e.path().filename().string());
            EXPECT_NE(names.back()[0], '.');
            EXPECT_LE(names.back().size(), 120u);
        }
        // Eight records must give eight files: fewer would mean that two names, such as the two
        // "same", ended up as one file.
        EXPECT_EQ(names.size(), 8u);
        EXPECT_TRUE(fs::exists(f.dir / "shots" / "same.direct.png"));
        EXPECT_TRUE(fs::exists(f.dir / "shots" / "same_2.direct.png"));
    }
}

TEST(BatchJobs, CappedAtTheProcessors) {
    Folder f(20);
    ASSERT_EQ(batch_in(f, {"--records", "--out", "one.res", "in.fa"}).status, 0);
    Result r = batch_in(f, {"--records", "--jobs", "1024", "--out", "many.res", "in.fa"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The notice about the cap is expected only on machines with fewer processors than the 1024
    // jobs asked for.
    if (sysconf(_SC_NPROCESSORS_ONLN) < 1024) {
        EXPECT_NE(r.err.find("processors"), std::string::npos) << r.err;
    }
    // The number of workers must not show in the result: same records, same order, same bytes as
    // with the default.
    EXPECT_EQ(read_file(f.dir / "many.res"), read_file(f.dir / "one.res"));
}
