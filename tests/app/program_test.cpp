// The program end to end, headless, driven by key scripts: the source menu,
// the file picker, the user-sequence run on both strands, start-up failures.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/program.h"
#include "platform/datadir.h"
#include "platform/platform.h"
#include "support/files.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

// Exact bytes of the section headers the program writes to EXONS.RES. The two differ on purpose:
// the direct one opens with an empty line and eight stars and ends with an empty line, the
// inverted one opens with a blank and seven stars and has no empty line after it.
const std::string DIRECT_SVF = "\r\n******** User SEQ (file SVF.SEQ), Direct Strand ********\r\n\r\n";
const std::string INVERTED_SVF = " ******* User SEQ (file SVF.SEQ), Inverted Strand ********\r\n";

// Drive C with the data files and the example sequences.
struct Drive {
    // Owns the folder, so everything a test leaves on its drive C disappears when the Drive goes
    // out of scope.
    TempDir dir;
    Drive() {
        install_data(dir.path);
        copy_example("svf.seq", dir.path);
        copy_example("ddah.seq", dir.path);
    }
    fs::path operator/(const std::string& name) const { return dir / name; }
    // Runs made through one Drive share its folder: a later run replaces EXONS.RES, so a test that
    // compares two runs must read the results of the first before starting the second.
    Result run(const std::string& keys) const { return run_program(dir.path, keys); }
    std::string results() const { return read_file(dir / "EXONS.RES"); }
    std::vector<std::string> shot(const std::string& name) const { return shot_lines(dir.path, name); }
    bool has_shot(const std::string& name) const { return fs::exists(dir / "shots" / (name + ".txt")); }
};

// Cuts off the header line, which names the file and the strand, so that what two runs or two
// strands wrote can be compared. Expects a section that holds a complete header.
std::string body_after_header(const std::string& section) {
    // Position 12 lies just past the opening stars in either form of header, so the match is the
    // run of stars that closes the line.
    size_t at = section.find("********\r\n", 12);
    size_t skip = std::string("********\r\n").size();
    std::string body = section.substr(at + skip);
    // The direct header ends with an empty line.
    return section.compare(0, 2, "\r\n") == 0 ? body.substr(2) : body;
}

// Turns the text round, then swaps A with T and G with C. ACGTT becomes TTGCA and then AACGT.
// Other characters, lower-case letters included, keep their value and only change place.
std::string reverse_complement(std::string s) {
    std::reverse(s.begin(), s.end());
    for (char& c : s) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : c == 'C' ? 'G' : c;
    return s;
}

// The letters of a plain sequence file with a title line.
std::string sequence_of(const std::string& file) {
    std::string seq;
    // Skips the title line. With no newline in the file, npos + 1 wraps to 0 and the whole text is
    // scanned.
    size_t eol = file.find('\n');
    for (char c : file.substr(eol + 1)) {
        // Only capitals count as sequence; line ends, digits and lower-case letters are dropped.
        if (c >= 'A' && c <= 'Z') seq += c;
    }
    return seq;
}

}  // namespace

// Each key script leaves the program from the menu or the file mask, so besides the expected
// screen every case must end with status 0 and an empty results file.
TEST(SourceMenu, KeysAtTheMenu) {
    struct Case {
        const char* keys;
        const char* shot;       // shot to look at
        const char* expect;     // text it shows
        const char* absent;     // text it does not show
    } cases[] = {
        {"shot:s Esc", "s", "Orvellacite bank SEQ's, banknumbers in file x.NOM", "Print Name/Mask"},
        {"Enter shot:s Esc", "s", "*.seq", "Select SEQ source"},
        {"Down Enter shot:s Esc", "s", "*.nom", "Select SEQ source"},
        {"Down Down Enter shot:s Esc", "s", "*.seq", "*.nom"},  // wraps back to line 1
        {"text:x Space shot:s Esc", "s", "User SEQ in file x.SEQ", "Print Name/Mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // A new drive for each case, so a shot or a results file cannot come from the case before.
        Drive drive;
        Result r = drive.run(c.keys);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = drive.shot(c.shot);
        // find_line gives a row from 0 up, or -1: at least 0 means the text is on the screen,
        // below 0 that it is not.
        EXPECT_GE(find_line(lines, c.expect), 0);
        EXPECT_LT(find_line(lines, c.absent), 0);
        EXPECT_EQ(drive.results(), "");
    }
}

TEST(SourceMenu, BothLinesShown) {
    Drive drive;
    ASSERT_EQ(drive.run("shot:menu Esc").status, 0);
    std::vector<std::string> lines = drive.shot("menu");
    int title = find_line(lines, " Select SEQ source ");
    int first = find_line(lines, " User SEQ in file x.SEQ");
    int second = find_line(lines, " Orvellacite bank SEQ's, banknumbers in file x.NOM");
    ASSERT_GE(title, 0);
    EXPECT_EQ(first, 4);  // screen row 5
    EXPECT_EQ(second, 5);
}

TEST(FilePicker, EnterOnTheMaskListsSequenceFiles) {
    Drive drive;
    // Does not fit the mask *.seq, so it must stay out of the list.
    write_file(drive / "notes.txt", "not a sequence\n");
    // The first Enter takes the menu's first line, the second accepts the mask *.seq already in
    // the field.
    Result r = drive.run("Enter Enter shot:list Esc");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = drive.shot("list");
    EXPECT_GE(find_line(lines, " Directory List "), 0);
    EXPECT_GE(find_line(lines, "DDAH"), 0);
    EXPECT_GE(find_line(lines, "SVF"), 0);
    EXPECT_LT(find_line(lines, "NOTES"), 0);
    EXPECT_EQ(drive.results(), "");  // Esc in the list: nothing chosen
}

TEST(FilePicker, NoMatchListsAllFiles) {
    Drive drive;
    ASSERT_EQ(drive.run("Enter text:*.xyz Enter shot:list Esc").status, 0);
    std::vector<std::string> lines = drive.shot("list");
    // Rows pad the name to ten columns before the extension: PREP16_6 takes two blanks, ACCEP
    // five, SVF seven. 2097152 is the size in bytes of the dictionary that install_data writes.
    for (const char* text : {"PREP16_6  WRK  2097152", "ACCEP     MAT", "DONOR     MAT", "SVF       SEQ"}) {
        EXPECT_GE(find_line(lines, text), 0) << text;
    }
    EXPECT_EQ(drive.results(), "");
}

TEST(FilePicker, ChosenFromTheListRunsThatFile) {
    Drive drive;
    // The highlight starts on the last row: SVF.SEQ.
    Result r = drive.run("Enter Enter Enter Esc Esc");
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 can match only at the start of the text, so this is a "starts with"
    // check; the other tests use the same form.
    EXPECT_EQ(drive.results().rfind(DIRECT_SVF, 0), 0u);
}

TEST(FilePicker, TypedExactNameIsTakenWithoutTheList) {
    // A list would take the first Esc as a cancel and nothing would run.
    for (const char* typed : {"svf.seq", "SVF.SEQ", "sVf.SeQ"}) {
        SCOPED_TRACE(typed);
        Drive drive;
        // The two Esc keys end the waits after the direct and the inverted pass, which is why both
        // sections must be there.
        Result r = drive.run(std::string("Enter text:") + typed + " Enter Esc Esc");
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> s = sections(drive.results());
        ASSERT_EQ(s.size(), 2u);
        // The header shows SVF.SEQ however the name was typed.
        EXPECT_EQ(s[0].rfind(DIRECT_SVF, 0), 0u);
        EXPECT_EQ(s[1].rfind(INVERTED_SVF, 0), 0u);
    }
}

TEST(FilePicker, PagesNoMatchNoExtensionAndMouse) {
    // 21 sequence files F01.SEQ ... F21.SEQ and a file without extension;
    // the list has 20 rows.
    Drive drive;
    // With the two examples gone, the generated files are the only ones that fit *.seq, so the
    // rows on each page are known exactly.
    fs::remove(drive / "svf.seq");
    fs::remove(drive / "ddah.seq");
    // One file more than the list has rows. PgDn can therefore move the window by a single row,
    // from F01-F20 to F02-F21, which is what the cases below look for.
    for (int i = 1; i <= 21; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "f%02d.seq", i);
        write_file(drive / name, ">short\nACGTACGTAAACCCGGGTTT\n");
    }
    write_file(drive / "noext", ">short\nACGTTGCA\n");
    const std::map<std::string, std::string> mouse = {{"ORVELLACITE_MOUSE", "present"}};
    // An empty `shot` means that no shot named s may exist after the run; an empty `file` means
    // that the results file must stay empty.
    struct Case {
        const char* keys;
        bool with_mouse;
        const char* shot;
        std::vector<const char*> shown, hidden;  // rows of the shot
        const char* file;  // the file run, or "" for none
    } cases[] = {
        {"Enter Enter shot:s Esc", false, "s", {"F01       SEQ", "F20       SEQ"}, {"F21", "NOEXT"}, ""},
        {"Enter Enter PgDn shot:s Esc", false, "s", {"F02       SEQ", "F21       SEQ"}, {"F01"}, ""},
        {"Enter Enter PgDn PgUp shot:s Esc", false, "s", {"F01", "F20"}, {"F21"}, ""},
        // PgUp on the first page and PgDn on the last one change nothing.
        {"Enter Enter PgUp PgDn PgDn shot:s Esc", false, "s", {"F02", "F21"}, {"F01"}, ""},
        // The one match of N* is listed by name only and run without a '.'.
        {"Enter text:n* Enter shot:s Enter Esc Esc", false, "s", {"NOEXT"}, {"NOEXT."}, "NOEXT"},
        {"Enter Enter Enter Esc Esc", false, "", {}, {}, "F20.SEQ"},
        // The pointer moved off the highlighted last row goes one row up;
        // the left button chooses, the right one cancels.
        {"Enter Enter mouse:100,100 left Esc Esc", true, "", {}, {}, "F19.SEQ"},
        {"Enter Enter right shot:s", true, "", {}, {}, ""},
    };
    // All cases use the one drive. The results file needs no clearing between them because each
    // run replaces it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Shots do outlast a run, so they are removed here; otherwise has_shot could find one from
        // an earlier case.
        fs::remove_all(drive / "shots");
        Result r = run_program(drive.dir.path, c.keys, c.with_mouse ? mouse : std::map<std::string, std::string>{});
        EXPECT_EQ(r.status, 0) << r.err;
        if (*c.shot) {
            std::vector<std::string> lines = drive.shot(c.shot);
            for (const char* text : c.shown) EXPECT_GE(find_line(lines, text), 0) << text;
            for (const char* text : c.hidden) EXPECT_LT(find_line(lines, text), 0) << text;
        } else {
            // In the last case the right button cancels the list and the program ends before it
            // reaches shot:s.
            EXPECT_FALSE(drive.has_shot("s"));
        }
        std::string results = drive.results();
        if (*c.file) {
            // Compared up to the closing bracket, so NOEXT followed by a '.' would fail.
            EXPECT_EQ(results.rfind(std::string("\r\n******** User SEQ (file ") + c.file + "), Direct", 0), 0u);
        } else {
            EXPECT_EQ(results, "");
        }
    }
}

TEST(UserRun, ScreenRowsAfterEachPass) {
    Drive drive;
    // Each shot comes before the Esc that ends the wait, so it shows the finished screen of that
    // pass.
    ASSERT_EQ(drive.run("Enter text:svf.seq Enter shot:direct Esc shot:inverted Esc").status, 0);
    std::vector<std::string> direct = drive.shot("direct");
    std::vector<std::string> inverted = drive.shot("inverted");
    int heading = find_line(direct, " User SEQ, direct strand (length 590)");
    EXPECT_EQ(heading, 1);  // window row 1 is screen row 2
    EXPECT_GE(find_line(direct, " Orvellacite K-tuple DNA Block Marker v2.0 "), 0);
    EXPECT_GE(find_line(direct, " ESC - continue/exit "), 0);
    EXPECT_EQ(find_line(direct, " Bank CDS map: "), 2);
    EXPECT_EQ(find_line(direct, " Frame Maps: "), 5);
    EXPECT_EQ(find_line(direct, " Exon debug info:"), 13);
    EXPECT_EQ(find_line(direct, " Possible coding regions:"), 15);
    EXPECT_EQ(find_line(direct, " Possible gene:"), 17);
    EXPECT_EQ(find_line(direct, " Coding regions data:"), 21);
    // The Svf coding sequence, 84..401, is the one region and the gene.
    EXPECT_EQ(find_line(direct, "  Start:     84  "), 22);
    // 84 to 401 is 318 bases, or 106 whole codons.
    EXPECT_EQ(find_line(direct, "  End:      401  "), 23);
    EXPECT_EQ(find_line(direct, " Assembled gene:84-401 "), 26);
    EXPECT_EQ(find_line(inverted, " User SEQ, inverted strand (length 590)"), 1);
    // Nothing of the direct pass may remain on the screen, neither its heading nor the gene it
    // found.
    EXPECT_LT(find_line(inverted, "direct strand"), 0);
    EXPECT_LT(find_line(inverted, "84-401"), 0);
    EXPECT_EQ(find_line(inverted, " Frame Maps: "), 5);
    EXPECT_EQ(find_line(inverted, " Coding regions data:"), 21);
}

TEST(UserRun, InvertedStrandIsTheReverseComplement) {
    Drive drive;
    std::string seq = sequence_of(read_file(drive / "ddah.seq"));
    std::string rc = reverse_complement(seq);
    std::string file = ">reverse complement\n";
    // Written in lines of 60 letters; substr returns a shorter piece for the last one.
    for (size_t i = 0; i < rc.size(); i += 60) file += rc.substr(i, 60) + "\n";
    write_file(drive / "rc.seq", file);

    ASSERT_EQ(drive.run("Enter text:ddah.seq Enter Esc Esc").status, 0);
    // Read now, since the next run replaces the results file.
    std::vector<std::string> forward = sections(drive.results());
    ASSERT_EQ(drive.run("Enter text:rc.seq Enter Esc Esc").status, 0);
    std::vector<std::string> backward = sections(drive.results());
    ASSERT_EQ(forward.size(), 2u);
    ASSERT_EQ(backward.size(), 2u);
    // The strands change places between the two files: the inverted pass of one reads the same
    // letters as the direct pass of the other.
    EXPECT_EQ(body_after_header(forward[1]), body_after_header(backward[0]));
    EXPECT_EQ(body_after_header(forward[0]), body_after_header(backward[1]));
    // Without a difference between the strands, the two comparisons above would hold even if the
    // inverted pass read the direct strand again.
    EXPECT_NE(body_after_header(forward[0]), body_after_header(forward[1]));
}

TEST(UserRun, ShortSequenceInvertedAsItsComplement) {
    // ACGTT inverted is AACGT: the inverted pass of ACGTT writes what the
    // direct pass of AACGT writes.
    Drive drive;
    // No title line here: the first line is already sequence, and the length of 5 checked below
    // shows that all its letters were counted.
    write_file(drive / "a.seq", "ACGTT\n");
    write_file(drive / "b.seq", "AACGT\n");
    ASSERT_EQ(drive.run("Enter text:a.seq Enter shot:a Esc Esc").status, 0);
    std::vector<std::string> a = sections(drive.results());
    ASSERT_EQ(drive.run("Enter text:b.seq Enter Esc Esc").status, 0);
    std::vector<std::string> b = sections(drive.results());
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(body_after_header(a[1]), body_after_header(b[0]));
    // This shot is from the first run; the second takes none.
    EXPECT_GE(find_line(drive.shot("a"), " User SEQ, direct strand (length 5)"), 0);
}

TEST(UserRun, KeysOtherThanEscAreSwallowed) {
    Drive drive;
    // The second Enter accepts the file name; the next three arrive during the wait after the
    // direct pass and must neither end it nor count towards the inverted one.
    Result r = drive.run("Enter text:svf.seq Enter Enter Enter Enter Esc shot:inv Esc shot:after");
    EXPECT_EQ(r.status, 0);
    EXPECT_GE(find_line(drive.shot("inv"), " User SEQ, inverted strand (length 590)"), 0);
    EXPECT_FALSE(drive.has_shot("after"));  // the second Esc ended the program
    EXPECT_EQ(sections(drive.results()).size(), 2u);
}

TEST(UserRun, EscTypedAheadEndsThePassButNotTheWait) {
    Drive drive;
    // An undisturbed run first, as the reference for the inverted section.
    ASSERT_EQ(drive.run("Enter text:svf.seq Enter Esc Esc").status, 0);
    std::vector<std::string> full = sections(drive.results());
    // The Esc is waiting when the direct pass starts: that pass writes
    // nothing after its header, and the wait still needs its own Esc.
    Result r = drive.run("Enter text:svf.seq Enter !Esc shot:direct Esc shot:inv Esc");
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> cut = sections(drive.results());
    ASSERT_EQ(cut.size(), 2u);
    // Equality, not just a matching start: the section is the header and nothing more.
    EXPECT_EQ(cut[0], DIRECT_SVF);
    // The early Esc affects the direct pass alone; the inverted one writes its full section.
    EXPECT_EQ(cut[1], full[1]);
    EXPECT_GE(find_line(drive.shot("direct"), " User SEQ, direct strand (length 590)"), 0);
    EXPECT_GE(find_line(drive.shot("inv"), " User SEQ, inverted strand (length 590)"), 0);
}

TEST(UserRun, FileWithoutSequenceLetters) {
    Drive drive;
    // Digits and blanks only, so the sequence has length 0. Both passes still run, write their
    // headers and wait for Esc.
    write_file(drive / "empty.seq", "1234 5678\n");
    Result r = drive.run("Enter text:empty.seq Enter shot:direct Esc shot:inv Esc");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(drive.results(),
              "\r\n******** User SEQ (file EMPTY.SEQ), Direct Strand ********\r\n\r\n"
              " ******* User SEQ (file EMPTY.SEQ), Inverted Strand ********\r\n");
    EXPECT_GE(find_line(drive.shot("direct"), " User SEQ, direct strand (length 0)"), 0);
    EXPECT_GE(find_line(drive.shot("inv"), " User SEQ, inverted strand (length 0)"), 0);
}

TEST(StartUp, SecondRunReplacesTheResultsFile) {
    Drive drive;
    ASSERT_EQ(drive.run("Enter text:svf.seq Enter Esc Esc").status, 0);
    // Makes sure the first run did write the name whose absence is checked after the second.
    ASSERT_NE(drive.results().find("SVF.SEQ"), std::string::npos);
    ASSERT_EQ(drive.run("Enter text:ddah.seq Enter Esc Esc").status, 0);
    std::string second = drive.results();
    EXPECT_EQ(second.find("SVF.SEQ"), std::string::npos);
    EXPECT_EQ(second.rfind("\r\n******** User SEQ (file DDAH.SEQ), Direct Strand", 0), 0u);
    // A run abandoned at the menu leaves an empty results file.
    ASSERT_EQ(drive.run("Esc").status, 0);
    EXPECT_EQ(drive.results(), "");
}

TEST(StartUp, ResultsFileThatCannotBeCreated) {
    Drive drive;
    // A folder of that name cannot be opened as a file for writing, which makes the creation fail.
    fs::create_directory(drive / "EXONS.RES");
    Result r = drive.run("shot:menu Esc");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("cannot create EXONS.RES: ", 0), 0u) << r.err;
    // The message must be longer than its fixed part plus the line end, so some reason is given,
    // whatever its wording.
    EXPECT_GT(r.err.size(), std::string("cannot create EXONS.RES: \n").size());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_FALSE(drive.has_shot("menu"));  // it ends before the menu
}

namespace {

// The program run in a child of the test, so that its installed data
// folder can point elsewhere. Returns the exit status.
int run_in_child(const fs::path& drive_c, const fs::path& data_dir, const std::string& keys) {
    // Flushes all stdio buffers before the fork; text still waiting in them would be copied into
    // the child and could be written twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        platform::Settings s;
        s.display = "headless";
        s.keys = keys;
        s.shots = (drive_c / "shots").string();
        // Drives are indexed from A: C is 2 and G is 6.
        s.drives['C' - 'A'] = drive_c.string();
        // Drive G is a subfolder of drive C that exists only when a test creates it.
        s.drives['G' - 'A'] = (drive_c / "G").string();
        platform::init(s);
        platform::set_data_dir(data_dir.c_str());
        // _exit keeps the child from returning into the test, where the TempDir destructors would
        // delete folders the parent still uses, and skips the exit handlers inherited from the
        // test process.
        _exit(app::run_program());
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A child ended by a signal gives plain 128, without the signal number that Result::status
    // adds.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128;
}

}  // namespace

TEST(StartUp, DictionaryPlaces) {
    TempDir empty_data;
    {
        SCOPED_TRACE("no copy anywhere: status 1, no menu");
        Drive drive;
        fs::remove(drive / "PREP16_6.wrk");
        // run_in_child only names the shots folder. With it in place, a missing shot means the
        // menu was not reached, not that there was nowhere to write.
        fs::create_directories(drive / "shots");
        EXPECT_EQ(run_in_child(drive.dir.path, empty_data.path, "shot:menu Esc"), 1);
        EXPECT_FALSE(drive.has_shot("menu"));
    }
    {
        SCOPED_TRACE("only in the installed data folder");
        Drive drive;
        TempDir data;
        // Moved rather than copied, so the installed folder holds the only dictionary.
        fs::rename(drive / "PREP16_6.wrk", data / "PREP16_6.wrk");
        fs::create_directories(drive / "shots");
        EXPECT_EQ(run_in_child(drive.dir.path, data.path, "Enter text:svf.seq Enter Esc Esc"), 0);
        EXPECT_EQ(sections(drive.results()).size(), 2u);
    }
    // Drive G comes before the current directory, the root's
    // \quenmora\ktuples before it too: an empty dictionary there finds no
    // region at all, the full one in the current directory does.
    for (const char* place : {"G/PREP16_6.wrk", "quenmora/ktuples/PREP16_6.wrk"}) {
        SCOPED_TRACE(place);
        Drive drive;
        fs::create_directories(drive / "shots");
        // Reference run while the current directory has the only dictionary; the empty one is
        // added afterwards, so the place searched first is the only change between the runs.
        ASSERT_EQ(run_in_child(drive.dir.path, empty_data.path, "Enter text:svf.seq Enter Esc Esc"), 0);
        std::string with_full = drive.results();
        fs::create_directories((drive / place).parent_path());
        write_file(drive / place, "");
        ASSERT_EQ(run_in_child(drive.dir.path, empty_data.path, "Enter text:svf.seq Enter Esc Esc"), 0);
        std::string with_empty = drive.results();
        EXPECT_NE(with_full, with_empty);
        std::vector<std::string> s = sections(with_empty);
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0], DIRECT_SVF + " Can't reveal exact coding regions..\r\n");
    }
}

TEST(StartUp, MatricesFromTheInstalledFolder) {
    Drive drive;
    fs::create_directories(drive / "shots");
    TempDir none;
    const std::string keys = "Enter text:svf.seq Enter Esc Esc";
    ASSERT_EQ(run_in_child(drive.dir.path, none.path, keys), 0);
    std::string with_local = drive.results();
    TempDir data;
    // Moves both matrices away, so the next run can find them only through the data folder.
    for (const char* m : {"accep.mat", "donor.mat"}) fs::rename(drive / m, data / m);
    EXPECT_EQ(run_in_child(drive.dir.path, data.path, keys), 0);
    EXPECT_EQ(drive.results(), with_local);
    // Nowhere at all: the first pass that needs a matrix ends the program.
    EXPECT_EQ(run_in_child(drive.dir.path, none.path, keys), 1);
}

TEST(StartUp, CommandLineAnsweredBeforeAnyFileIsTouched) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;  // text standard output starts with, or "" for none
    } cases[] = {
        {{"--help"}, 0, "usage: orvellacite"}, {{"-h"}, 0, "usage: orvellacite"},
        {{"--version"}, 0, "orvellacite 0.1.0"}, {{"--frobnicate"}, 2, ""},
        {{"ltbtnf.seq"}, 2, ""},               {{"--help", "--version"}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        TempDir drive;
        install_data(drive.path);
        // A marker text: opening the results file for writing would empty it, so finding it whole
        // at the end proves that the program stopped before that.
        write_file(drive / "EXONS.RES", "earlier results");
        // Calls the program through run, because run_program takes no arguments for the command
        // line.
        Result r = run(fs::path(ORV_BIN_DIR) / "orvellacite", c.args, drive.path,
                       {{"ORVELLACITE_DISPLAY", "headless"}, {"ORVELLACITE_DRIVE_C", drive.path.string()}});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("usage: orvellacite"), std::string::npos) << r.err;
        }
        EXPECT_EQ(read_file(drive / "EXONS.RES"), "earlier results");
    }
}

TEST(UserRun, FileWithoutSequenceLettersSaysSo) {
    Drive drive;
    write_file(drive / "empty.seq", "1234 5678\n");
    Result r = drive.run("Enter text:empty.seq Enter shot:direct Esc shot:inv Esc");
    EXPECT_EQ(r.status, 0);
    // The message appears on the screen of either strand, with the file name in capitals.
    EXPECT_GE(find_line(drive.shot("direct"), " No sequence letters in EMPTY.SEQ"), 0);
    EXPECT_GE(find_line(drive.shot("inv"), " No sequence letters in EMPTY.SEQ"), 0);
}

namespace {

// run_in_child with what the child writes on standard error.
Result run_in_child_with_err(const fs::path& drive_c, const fs::path& data_dir, const std::string& keys) {
    const fs::path err_file = drive_c / "stderr.txt";
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // Redirected in the child alone, so the test's own standard error stays as it was. Status
        // 99 sets a failed redirection apart from the 0 or 1 expected of the program.
        if (!std::freopen(err_file.c_str(), "w", stderr)) _exit(99);
        platform::Settings s;
        s.display = "headless";
        s.keys = keys;
        s.drives['C' - 'A'] = drive_c.string();
        platform::init(s);
        platform::set_data_dir(data_dir.c_str());
        _exit(app::run_program());
    }
    int wstatus = 0;
    // The child must have ended before the file is read back, or the text could be incomplete.
    waitpid(pid, &wstatus, 0);
    Result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128;
    r.err = read_file(err_file);
    return r;
}

}  // namespace

// Missing data files end the program with status 1 and one line naming the
// file and where it was looked for.
TEST(StartUp, MissingDataFilesAreNamed) {
    TempDir empty_data;
    // The dictionary is missed at start-up, so a lone Esc is enough as its script. The matrices
    // are missed only once a pass needs them, so theirs must choose a file and run it.
    struct Case {
        const char* removed;
        const char* keys;
        std::vector<std::string> named;
    } cases[] = {
        {"PREP16_6.wrk", "Esc", {"PREP16_6.wrk", "g:PREP16_6.wrk", "\\quenmora\\ktuples\\PREP16_6.wrk"}},
        {"accep.mat", "Enter text:svf.seq Enter Esc Esc", {"accep.mat", "cannot be opened"}},
        {"donor.mat", "Enter text:svf.seq Enter Esc Esc", {"donor.mat", "cannot be opened"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        Drive drive;
        fs::remove(drive / c.removed);
        Result r = run_in_child_with_err(drive.dir.path, empty_data.path, c.keys);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        for (const std::string& word : c.named) EXPECT_NE(r.err.find(word), std::string::npos) << r.err;
        // The installed data folder must be named as well, as one of the places searched.
        EXPECT_NE(r.err.find(empty_data.path.string()), std::string::npos) << r.err;
    }
}

TEST(StartUp, ResultsFileOnAFullDisk) {
    Drive drive;
    // /dev/full can be opened but every write to it fails with ENOSPC, so creation succeeds and
    // the error shows only when results are written.
    fs::create_symlink("/dev/full", drive / "EXONS.RES");
    Result r = drive.run("Enter text:svf.seq Enter Esc Esc");
    EXPECT_EQ(r.status, 1);
    // The whole of standard error is compared, so this one line must be all that the program
    // reports.
    EXPECT_EQ(r.err, "orvellacite: EXONS.RES could not be written completely: " + std::string(std::strerror(ENOSPC)) + "\n");
}
