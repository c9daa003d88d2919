// The file picker: the name or mask is edited in the caller's prompt
// window, then the matching files are listed page by page for a choice.
#include "screen/filepick.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/bios.h"
#include "screen/console.h"
#include "screen/input.h"
#include "screen/windows.h"

namespace {

// Lets the user type a file name or mask and, unless it names exactly one file, choose from a
// paged list. get_filename and get_filename1 open the prompt window and pass it to
// search_filename, which closes it, runs the search and drives the list. Each page is drawn by a
// fresh search that idi_file winds forward. A chosen name is rebuilt from the text of the list
// row, so write_entry and name_from_row must agree on the column constants.
constexpr int LIST_ROWS = 20;
constexpr int NAME_COL = 2, EXT_COL = 12, SIZE_COL = 16;
constexpr const char* PROMPT = " Print Name/Mask or press Enter ";

// The cast keeps codes above 127 from turning negative where char is signed; they count as not
// visible.
bool visible(char c) { return u8(c) >= 33 && u8(c) <= 126; }

// Cuts the text to capacity - 1 characters and terminates it; text must not overlap name.
void set_name(char* name, int capacity, const char* text) {
    std::snprintf(name, capacity, "%s", text);
}

// One list row: the name before its first '.' or blank; the extension and
// the size when the name has an extension.
void write_entry(int row, const dos::ffblk& entry) {
    // README.TXT puts README in column 2, TXT in column 12 and the size, right-aligned, in columns
    // 16 to 23.
    char base[13], ext[13];
    const char* name = entry.ff_name;
    const std::size_t base_len = std::strcspn(name, ". ");
    std::snprintf(base, sizeof base, "%.*s", int(base_len), name);
    gotoxy(NAME_COL, row);
    gprintf(base);
    const char* dot = std::strchr(name, '.');
    if (!dot || !dot[1]) return;
    std::snprintf(ext, sizeof ext, "%s", dot + 1);
    gotoxy(EXT_COL, row);
    gprintf(ext);
    gotoxy(SIZE_COL, row);
    cprintf("%8ld", long(entry.ff_fsize));
}

// Returns the number of rows written, which falls short of rows if the search runs out early.
int draw_page(const char* mask, int first, int count, int rows) {
    clrscr();
    dos::ffblk entry;
    if (!idi_file(mask, first, count, rows, &entry)) return 0;
    int written = 0;
    // idi_file has already put the first file in entry, so it is written before findnext is
    // called.
    do write_entry(++written, entry);
    while (written < rows && dos::findnext(&entry) == 0);
    return written;
}

// The file name of a chosen list row: columns 2 up to the first blank,
// then '.' and the visible characters from column 12.
void name_from_row(const char* text, char* name, int capacity) {
    // Holds at most 8 + 1 + 3 characters and the terminator. The blank in column 15 after a
    // three-letter extension keeps the size out of the name.
    char result[16];
    int n = 0;
    const int len = int(std::strlen(text));
    for (int i = NAME_COL - 1; i < len && text[i] != ' ' && n < 8; ++i) result[n++] = text[i];
    if (len >= EXT_COL && visible(text[EXT_COL - 1])) {
        result[n++] = '.';
        for (int i = EXT_COL - 1; i < len && visible(text[i]) && n < 12; ++i) result[n++] = text[i];
    }
    result[n] = 0;
    set_name(name, capacity, result);
}

}  // namespace

int get_filename(const char* mask, char* name, int capacity) {
    if (!open_okno0(5, 50, 5, 5, 0, 14, PROMPT)) {
        set_name(name, capacity, "");
        return 0;
    }
    return search_filename(mask, name, capacity);
}

int get_filename1(const char* title, const char* mask, char* name, int capacity) {
    const int len = title ? int(std::strlen(title)) : 0;
    // Long titles widen the window: 45 characters give right edge 55. At 40 both cases give 50, so
    // the width does not jump.
    const int right = len >= 40 ? len + 10 : 50;
    if (!open_okno1(5, right, 5, 5, 0, 14, PROMPT, title)) {
        set_name(name, capacity, "");
        return 0;
    }
    return search_filename(mask, name, capacity);
}

// Expects the prompt window to be open and closes it on every path. Returns 1 with a name, or 0
// with an empty one on cancel or when nothing is found.
int search_filename(const char* mask, char* name, int capacity) {
    // 13 bytes hold an 8.3 name, 12 characters, and its terminator.
    if (!name || capacity < 13) {
        close_okno();
        if (name && capacity > 0) name[0] = 0;
        return 0;
    }
    const int edited = correct_line_TT(mask, name, capacity);
    close_okno();
    if (edited < 0) {
        name[0] = 0;
        return 0;
    }

    dos::ffblk entry;
    if (dos::findfirst(name, &entry, dos::FA_NORMAL) != 0) {
        // When nothing matches the typed text, the search falls back to all files in the current
        // directory.
        set_name(name, capacity, "*.*");
        if (dos::findfirst(name, &entry, dos::FA_NORMAL) != 0) {
            name[0] = 0;
            return 0;
        }
    }
    int count = 1;
    char only[13];
    // Saved now because the counting loop below overwrites entry.
    std::memcpy(only, entry.ff_name, sizeof only);
    while (dos::findnext(&entry) == 0) ++count;

    // A single match skips the list only if the typed text is that very name; a mask such as *.TXT
    // with one match still shows a one-row list.
    if (count == 1) {
        for (char* c = name; *c; ++c) *c = char(std::toupper(u8(*c)));
        if (std::strcmp(name, only) == 0) return 1;
    }

    // The list is searched with what was typed, which may hold a directory.
    char mask_used[81];  // a prompt row holds at most 79 characters
    set_name(mask_used, sizeof mask_used, name);
    const int rows = std::min(count, LIST_ROWS);
    if (!open_okno0(6, 30, 3, rows + 2, 0, 14, " Directory List ")) {
        name[0] = 0;
        return 0;
    }
    int first = 1;
    bool redraw = true;
    for (;;) {
        if (redraw) draw_page(mask_used, first, count, rows);
        redraw = false;
        int line = 0, key = 0;
        const char* text = get_okno_line(&line, &key);
        if (!text) {
            name[0] = 0;
            close_okno();
            return 0;
        }
        if (key == bios::KEY_PGUP && first > 1) {
            // With 45 files and 20 rows, paging up from 26 goes to 6 and then 1.
            first = std::max(1, first - rows);
            redraw = true;
        } else if (key == bios::KEY_PGDN && first + rows - 1 < count) {
            // Paging down keeps one row in view and stops at a full last page: 45 files in 20 rows
            // go from 1 to 20 and then 26.
            first = std::min(first + rows - 1, count - rows + 1);
            redraw = true;
        } else if (key == bios::KEY_ENTER) {
            name_from_row(text, name, capacity);
            close_okno();
            return name[0] != 0;
        }
    }
}

// Leaves block on the match numbered first, counted from 1, ready for findnext. first is clamped
// so that the page stays full: 40 of 45 with 20 rows becomes 26. Returns 0 if the search ends
// before that match.
int idi_file(const char* name, int first, int count, int rows, dos::ffblk* block) {
    if (dos::findfirst(name, block, dos::FA_NORMAL) != 0) return 0;
    first = std::max(std::min(first, count - rows + 1), 1);
    for (int i = 1; i < first; ++i)
        if (dos::findnext(block) != 0) return 0;
    return 1;
}
