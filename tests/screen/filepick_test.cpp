// The file picker over a folder that is drive C: the prompt with its mask,
// the directory list (seen through key-script screenshots), paging, the
// exact-name pick, the mouse, and the stack left as it was.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screen/filepick.h"
#include "screen_fixture.h"

using namespace screen_test;
namespace fs = std::filesystem;

namespace {

struct File {
    std::string name;
    int size;
};

// Screenshots go beside the folder, so that they are not listed.
fs::path shots_of(const fs::path& dir) {
    fs::path shots = dir;
    shots += "_shots";
    fs::create_directories(shots);
    return shots;
}

// A folder with the files (and SUB.SEQ, a directory, which is never listed).
fs::path make_folder(const std::string& tag, const std::vector<File>& files) {
    const fs::path dir = temp_folder("pick_" + tag);
    fs::remove_all(shots_of(dir));
    for (const File& f : files) std::ofstream(dir / f.name) << std::string(f.size, 'A');
    fs::create_directories(dir / "SUB.SEQ");
    std::ofstream(dir / "SUB.SEQ" / "INNER.SEQ") << "ACGT";
    return dir;
}

std::vector<File> numbered(int n) {
    std::vector<File> files;
    for (int i = 1; i <= n; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%02d.SEQ", i);
        files.push_back({name, i});
    }
    return files;
}

// Row `row` of a screenshot's text, as code points (UTF-8 decoded).
std::u32string shot_row(const fs::path& dir, const std::string& shot, int row) {
    std::ifstream in(shots_of(dir) / (shot + ".txt"));
    std::string line;
    for (int i = 0; i < row && std::getline(in, line); ++i) {
    }
    if (!in) return U"<no row>";
    std::u32string out;
    for (std::size_t i = 0; i < line.size();) {
        const u8 c = u8(line[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n && i + k < line.size(); ++k) cp = cp << 6 | (u8(line[i + k]) & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

// Screen columns first..last of a screenshot row (blanks past the line end).
std::u32string cols(const fs::path& dir, const std::string& shot, int row, int first, int last) {
    std::u32string r = shot_row(dir, shot, row);
    r.resize(std::max<std::size_t>(r.size(), last), U' ');
    return r.substr(first - 1, last - first + 1);
}

// One row of the list window (screen columns 6..30) for a listed file.
std::u32string list_row(const std::u32string& base, const std::u32string& ext, long size) {
    std::u32string row = U" " + base;
    if (!ext.empty()) {
        row.resize(11, U' ');
        row += ext;
        row.resize(15, U' ');
        const std::string digits = std::to_string(size);
        row += std::u32string(8 - digits.size(), U' ') + std::u32string(digits.begin(), digits.end());
    }
    row.resize(25, U' ');
    return row;
}

struct Pick {
    std::string keys;
    std::string name;  // what the picker returns
};

std::string pick(const fs::path& dir, const std::string& keys, const char* mask = "*.seq",
                 bool mouse = false) {
    start({.keys = keys, .mouse = mouse, .drive_c = dir.string(), .shots = shots_of(dir).string()});
    const Snapshot before = Snapshot::take();
    char name[FILENAME_LEN];
    std::memset(name, '#', sizeof name);
    get_filename(mask, name);
    EXPECT_EQ(n_okon, 0) << keys;
    EXPECT_TRUE(Snapshot::take() == before) << keys << ": the screen is as before";
    return name;
}

}  // namespace

TEST(FilePicker, EnterOnTheMaskListsTheMatchingFiles) {
    const fs::path dir = make_folder("mask", {{"A.SEQ", 10}, {"B.SEQ", 200}, {"NOTES.TXT", 3}});
    EXPECT_EQ(pick(dir, "shot:prompt Enter shot:list Enter"), "B.SEQ");  // the last row is highlighted

    // The prompt: the mask at the window's first column, the title on the top border.
    EXPECT_EQ(cols(dir, "prompt", 5, 5, 11), U"*.seq  ");
    EXPECT_EQ(cols(dir, "prompt", 4, 4, 8), U"┌" + std::u32string(4, U'─'));
    EXPECT_EQ(cols(dir, "prompt", 4, 9, 40), U" Print Name/Mask or press Enter ");  // 24 - 16 - 2 = 6
    EXPECT_EQ(cols(dir, "prompt", 4, 41, 51), std::u32string(10, U'─') + U"┐");
    // The list: two rows, files only, in directory order; the title on row 2.
    EXPECT_EQ(cols(dir, "list", 2, 5, 31), U"┌─ Directory List " + std::u32string(8, U'─') + U"┐");
    EXPECT_EQ(cols(dir, "list", 3, 6, 30), list_row(U"A", U"SEQ", 10));
    EXPECT_EQ(cols(dir, "list", 4, 6, 30), list_row(U"B", U"SEQ", 200));
    EXPECT_EQ(cols(dir, "list", 5, 5, 31), U"└" + std::u32string(25, U'─') + U"┘");

    const Pick picks[] = {
        {"Enter Up Enter", "A.SEQ"},
        {"Enter Down Enter", "A.SEQ"},          // wraps from the last row
        {"Enter text:x Up Enter", "A.SEQ"},      // other keys choose again
        {"Esc", ""},
        {"Enter Esc", ""},
        {"text:zz.seq Enter Up Enter", "B.SEQ"},  // no match: all three files are listed
        {"text:*.TXT Enter Enter", "NOTES.TXT"}, // one match of a mask: listed, then chosen
    };
    for (const Pick& p : picks) EXPECT_EQ(pick(dir, p.keys), p.name) << p.keys;
}

TEST(FilePicker, AnExactNameInAnyCaseIsTakenWithoutTheList) {
    const fs::path dir = make_folder("exact", {{"A.SEQ", 10}, {"B.SEQ", 200}, {"README", 7}});
    // A list would wait for a key and get the script's Esc: an empty name.
    for (const char* keys : {"text:b.seq Enter", "text:B.sEq Enter", "text:readme Enter"})
        EXPECT_EQ(pick(dir, keys), keys[5] == 'r' ? "README" : "B.SEQ") << keys;
    EXPECT_EQ(pick(dir, "text:b.se? Enter"), "");  // one match of a mask still lists it
}

TEST(FilePicker, NoMatchListsAllFilesAndANameWithoutExtension) {
    const fs::path dir = make_folder("all", {{"NOTES.TXT", 3}, {"README", 7}});
    EXPECT_EQ(pick(dir, "Enter shot:all Enter"), "README");
    EXPECT_EQ(cols(dir, "all", 3, 6, 30), list_row(U"NOTES", U"TXT", 3));
    EXPECT_EQ(cols(dir, "all", 4, 6, 30), list_row(U"README", U"", 0));
    EXPECT_EQ(pick(dir, "Enter Up Enter"), "NOTES.TXT");

    const fs::path empty = temp_folder("pick_empty");
    EXPECT_EQ(pick(empty, "Enter"), "");
}

TEST(FilePicker, PagesOfTwentyRows) {
    struct Case {
        int files;
        std::string keys;
        std::string name;
        int top;  // the first entry of the page shown at the shot
    };
    const Case cases[] = {
        {21, "Enter PgDn shot:page Enter", "F21.SEQ", 2},
        {21, "Enter PgDn PgUp shot:page Enter", "F20.SEQ", 1},
        {21, "Enter PgUp shot:page Enter", "F20.SEQ", 1},        // nothing before the first page
        {21, "Enter PgDn PgDn shot:page Enter", "F21.SEQ", 2},   // nothing after the last
        {45, "Enter PgDn shot:page Enter", "F39.SEQ", 20},       // the old last entry comes first
        {45, "Enter PgDn PgDn shot:page Enter", "F45.SEQ", 26},  // the last page ends at the last entry
        {45, "Enter PgDn PgDn PgUp shot:page Enter", "F25.SEQ", 6},
        {45, "Enter PgDn PgDn PgUp PgUp shot:page Up Enter", "F19.SEQ", 1},
    };
    for (const Case& c : cases) {
        const fs::path dir = make_folder("pages" + std::to_string(c.files), numbered(c.files));
        EXPECT_EQ(pick(dir, c.keys), c.name) << c.keys;
        for (int row = 0; row < 20; ++row) {
            char base[8];
            std::snprintf(base, sizeof base, "F%02d", c.top + row);
            const std::u32string want = list_row(std::u32string(base, base + 3), U"SEQ", c.top + row);
            ASSERT_EQ(cols(dir, "page", 3 + row, 6, 30), want) << c.keys << ", list row " << row + 1;
        }
        EXPECT_EQ(cols(dir, "page", 23, 5, 5), U"└") << c.keys;
    }
}

TEST(FilePicker, MouseButtonsAndMovesPastTheList) {
    const fs::path dir = make_folder("mouse", numbered(21));
    // List rows are screen rows 3..22, pixels 29..308; column 10 is x 73..80.
    const Pick picks[] = {
        {"Enter left", "F20.SEQ"},
        {"Enter right", ""},
        {"Enter mouse:76,40 left", "F19.SEQ"},                    // above the row: Up
        {"Enter mouse:76,400 shot:page left", "F21.SEQ"},         // below the last row: PgDn
        {"Enter PgDn Down mouse:76,10 shot:up left", "F20.SEQ"},  // above the first row: PgUp
        {"left left", "F20.SEQ"},                                 // the button keeps the mask
        {"right", ""},
    };
    for (const Pick& p : picks) EXPECT_EQ(pick(dir, p.keys, "*.seq", true), p.name) << p.keys;
    EXPECT_EQ(cols(dir, "page", 3, 7, 9), U"F02");
    EXPECT_EQ(cols(dir, "up", 3, 7, 9), U"F01");
}

TEST(FilePicker, ANameFromASubfolderHasNoDirectoryPart) {
    const fs::path dir = make_folder("sub", {{"A.SEQ", 10}});
    EXPECT_EQ(pick(dir, "text:SUB.SEQ\\*.seq Enter Enter"), "INNER.SEQ");
}

TEST(FilePicker, TheTitledPromptPutsTheMaskPromptInTheFooter) {
    const fs::path dir = make_folder("titled", {{"A.SEQ", 10}, {"B.SEQ", 20}});
    const std::string title(44, 'T');  // at least 40: the window reaches column 54
    start({.keys = "shot:prompt Enter Enter", .drive_c = dir.string(), .shots = shots_of(dir).string()});
    char name[FILENAME_LEN];
    get_filename1(title.c_str(), "*.seq", name);
    EXPECT_STREQ(name, "B.SEQ");
    EXPECT_EQ(n_okon, 0);
    EXPECT_EQ(cols(dir, "prompt", 4, 4, 4), U"╔");
    EXPECT_EQ(cols(dir, "prompt", 4, 55, 55), U"╗");
    EXPECT_EQ(cols(dir, "prompt", 4, 5, 48), std::u32string(44, U'T'));  // 26 - 22 - 2 is below 2
    EXPECT_EQ(cols(dir, "prompt", 5, 5, 10), U"*.seq ");
    EXPECT_EQ(cols(dir, "prompt", 6, 5, 54), std::u32string(50, U'═'));
    EXPECT_EQ(cols(dir, "prompt", 7, 5, 36), U" Print Name/Mask or press Enter ");
    EXPECT_EQ(cols(dir, "prompt", 8, 4, 4), U"╚");
}
