// The event source (keys, and mouse buttons and moves as keys), line and
// word choice in the innermost window, and the line editors.
#include "screen/input.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/bios.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/mouse.h"
#include "screen/windows.h"

i16 mouse_react;
i16 fixed_c;
i16 symbol1;
i16 tek_word;
i16 koor_w[2][40];
u8 bufwin1[160];
u8 bufwin2[160];
char STRRRR[80];

namespace {

constexpr int MAX_WORDS = 39;

struct Box {
    int left, top, right, bottom;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Box innermost_box() {
    const WinRecord r = innermost_window();
    return {r.win_left, r.win_top, r.win_right, r.win_bottom};
}

int highlight_of(int attribute) { return (attribute & 15) * 16 | ((attribute >> 4) & 15); }

void bell() {
    speaker::sound(50);
    speaker::delay(150);
    speaker::nosound();
}

// The mouse code for the pointer against the cells first_x..last_x of
// window row y (window cells of the innermost window), or 0 while it stays
// on them.
int pointer_code(const Box& box, int first_x, int last_x, int y) {
    const int first_col = box.left + first_x - 1, last_col = box.left + last_x - 1;
    const int row = box.top + y - 1;
    if (MouseY < (row - 1) * 14 + 1) return y == 1 ? bios::KEY_PGUP : bios::KEY_UP;
    if (MouseY > row * 14) return y == box.height() ? bios::KEY_PGDN : bios::KEY_DOWN;
    if (MouseX < (first_col - 1) * 8 + 1) return bios::KEY_LEFT;
    if (MouseX > last_col * 8) return bios::KEY_RIGHT;
    return 0;
}

// One poll over a span of cells: a waiting key (left in the buffer), a
// mouse code, or 0.
int poll_span(int first_x, int last_x, int y, bool* from_key) {
    *from_key = false;
    if (const int key = bios::bioskey(1)) {
        *from_key = true;
        return key;
    }
    if (!DriverPresent) return 0;
    const int buttons = GetMouseStatus();
    if (buttons & 1) return bios::KEY_ENTER;
    if (buttons & 2) return bios::KEY_ESC;
    return pointer_code(innermost_box(), first_x, last_x, y);
}

int wait_span(int first_x, int last_x, int y) {
    for (;;) {
        mouse_react = 0;
        bool from_key;
        const int code = poll_span(first_x, last_x, y, &from_key);
        if (from_key) return bios::bioskey(0);
        if (code) {
            mouse_react = i16(code);
            return code;
        }
        platform::wait_input();
    }
}

// The pointer on the centre of window cell (x, y).
void point_at(int x, int y) {
    const Box box = innermost_box();
    SetMousePosition((box.left + x - 2) * 8 + 4, (box.top + y - 2) * 14 + 7);
}

int visible_count(const u8* cells, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i) count += cells[2 * i] >= 33 && cells[2 * i] <= 126;
    return count;
}

int wrap(int n, int height) { return n < 1 ? height : n > height ? 1 : n; }

// Saves row n of the window in bufwin and its highlighted copy in bufwin1.
void save_row(const Box& box, int n, int highlight) {
    gettext(box.left, box.top + n - 1, box.right, box.top + n - 1, bufwin);
    for (int i = 0; i < box.width(); ++i) {
        bufwin1[2 * i] = bufwin[2 * i];
        bufwin1[2 * i + 1] = u8(highlight);
    }
}

void put_row(const Box& box, int n, const u8* cells) {
    puttext(box.left, box.top + n - 1, box.right, box.top + n - 1, cells);
}

// The first W - 1 characters of the saved row, as text in bufwin1.
char* row_text(const Box& box) {
    const int n = std::max(box.width() - 1, 0);
    for (int i = 0; i < n; ++i) bufwin1[i] = bufwin[2 * i];
    bufwin1[n] = 0;
    return reinterpret_cast<char*>(bufwin1);
}

// What a key does to the row loops of line and word choice: Esc gives up
// (and resets the mouse), Up and Down go to the row above or below, round
// the window's ends; any other key chooses.
enum class RowKey { cancel, move, choose };

RowKey row_key(int code, const Box& box, int& n, int& previous) {
    if (code == bios::KEY_ESC) {
        ResetMouse();
        return RowKey::cancel;
    }
    if (code == bios::KEY_UP || code == bios::KEY_DOWN) {
        n = wrap(code == bios::KEY_UP ? n - 1 : n + 1, box.height());
        previous = code;
        return RowKey::move;
    }
    return RowKey::choose;
}

bool usable(const Box& box) { return box.width() >= 1 && box.width() <= 80 && box.height() >= 1; }

// Line choice. The line at the cursor, when blank, is passed over
// downwards; a window without a non-blank line gives no text.
char* choose_line(int* line, int* key, bool react) {
    if (n_okon == 0) return nullptr;
    adjust_mouse();
    const Box box = innermost_box();
    if (!usable(box)) return nullptr;
    const int highlight = highlight_of(mas_okon[n_okon].attribute);
    int n = wherey(), e = wherex();
    int previous = bios::KEY_DOWN;
    int blank_rows = 0;
    bool moved = false;
    for (;;) {
        gotoxy(e, n);
        save_row(box, n, highlight);
        int code = previous;
        if (visible_count(bufwin, box.width()) == 0) {
            if (++blank_rows >= box.height()) return nullptr;
        } else {
            blank_rows = 0;
            put_row(box, n, bufwin1);
            if (react && moved) {
                put_row(box, n, bufwin);
                *line = n;
                *key = previous;
                return row_text(box);
            }
            for (;;) {
                point_at(e, n);
                ShowMouseCursor();
                code = input_something(e, n);
                if (code == bios::KEY_LEFT) {
                    e = std::max(e - 1, 1);
                } else if (code == bios::KEY_RIGHT) {
                    if (box.left + e - 1 < box.right) ++e;
                } else {
                    break;
                }
                HideMouseCursor();
                gotoxy(e, n);
            }
            HideMouseCursor();
            put_row(box, n, bufwin);
        }
        const RowKey step = row_key(code, box, n, previous);
        if (step == RowKey::cancel) return nullptr;
        if (step == RowKey::move) {
            moved = true;
            continue;
        }
        *line = n;
        *key = code;
        return row_text(box);
    }
}

// Words of the saved row: runs of non-blanks among its first W - 1 cells.
int find_words(const Box& box) {
    const int n = box.width() - 1;
    int count = 0;
    for (int i = 0; i < n && count < MAX_WORDS;) {
        if (bufwin[2 * i] == ' ') {
            ++i;
            continue;
        }
        const int first = i;
        while (i < n && bufwin[2 * i] != ' ') ++i;
        ++count;
        koor_w[0][count] = i16(first);
        koor_w[1][count] = i16(i - 1);
    }
    return count;
}

// Draws the cells first..last of row n (cell indexes from 0) from `cells`.
void put_cells(const Box& box, int n, int first, int last, const u8* cells) {
    puttext(box.left + first, box.top + n - 1, box.left + last, box.top + n - 1, cells);
}

bool fits(int length, int pos, int x, int capacity) {
    const int width = current_right - current_left + 1;
    return length + 1 <= capacity - 1 && x + (length - pos) <= width - 1;
}

}  // namespace

int input_something(int x, int y) { return wait_span(x, x, y); }

int check_something(int x, int y) {
    mouse_react = 0;
    bool from_key;
    const int code = poll_span(x, x, y, &from_key);
    if (from_key) return code;
    fixed_c = i16(code);
    if (code) mouse_react = i16(code);
    return code;
}

int check_somethingA() {
    mouse_react = 0;
    if (const int key = bios::bioskey(1)) {
        mouse_react = i16(key);
        return key;
    }
    int code = 0;
    if (DriverPresent) {
        const int buttons = GetMouseStatus();
        code = buttons & 1 ? bios::KEY_ENTER : buttons & 2 ? bios::KEY_ESC : 0;
    }
    mouse_react = i16(code);
    fixed_c = i16(code);
    return code;
}

char* get_okno_line(int* line, int* key) { return choose_line(line, key, false); }

char* get_okno_line_react(int* line, int* key) { return choose_line(line, key, true); }

char* get_okno_word(int* line, int* word, int* key) {
    if (n_okon == 0) return nullptr;
    adjust_mouse();
    const Box box = innermost_box();
    if (!usable(box) || box.width() < 2) return nullptr;
    const int highlight = highlight_of(mas_okon[n_okon].attribute);
    int n = wherey();
    int previous = bios::KEY_DOWN;
    int blank_rows = 0;
    for (;;) {
        save_row(box, n, highlight);
        const int words = find_words(box);
        int code = previous;
        if (words == 0) {
            if (++blank_rows >= box.height()) return nullptr;
        } else {
            blank_rows = 0;
            for (;;) {
                tek_word = i16(std::clamp(int(tek_word), 1, words));
                const int first = koor_w[0][tek_word], last = koor_w[1][tek_word];
                for (int i = first; i <= last; ++i) {
                    bufwin2[2 * (i - first)] = bufwin[2 * i];
                    bufwin2[2 * (i - first) + 1] = u8(highlight);
                }
                put_cells(box, n, first, last, bufwin2);
                gotoxy(first + 1, n);
                ShowMouseCursor();
                code = wait_span(first + 1, last + 1, n);
                HideMouseCursor();
                put_cells(box, n, first, last, bufwin + 2 * first);
                if (code == bios::KEY_LEFT) tek_word = i16(tek_word - 1);
                else if (code == bios::KEY_RIGHT) tek_word = i16(tek_word + 1);
                else break;
            }
        }
        const RowKey step = row_key(code, box, n, previous);
        if (step == RowKey::cancel) return nullptr;
        if (step == RowKey::move) continue;
        const int first = koor_w[0][tek_word], last = koor_w[1][tek_word];
        gotoxy(first + 1, n);
        *line = n;
        *word = tek_word;
        *key = code;
        int len = 0;
        for (int i = first; i <= last; ++i) bufwin2[len++] = bufwin[2 * i];
        bufwin2[len] = 0;
        return reinterpret_cast<char*>(bufwin2);
    }
}

int in_yn(int* answer) {
    gprintf("(y/n)->");
    for (;;) {
        const int key = bios::bioskey(0);
        if (key == bios::KEY_ESC) return -1;
        const int letter = std::toupper(key & 0xFF);
        if (letter != 'Y' && letter != 'N') continue;
        *answer = letter;
        putch(letter);
        const int row = wherey();
        gotoxy(1, row + 1);
        return row;
    }
}

int in_int_TT(int* value) {
    clreol();
    int length = 0;
    for (;;) {
        const int key = bios::bioskey(0);
        if (key == bios::KEY_ENTER) break;
        if (key == bios::KEY_ESC) {
            std::fflush(nullptr);
            return -1;
        }
        if (length >= int(sizeof STRRRR) - 1) {
            bell();
            continue;
        }
        putch(key & 0xFF);
        STRRRR[length++] = char(key & 0xFF);
        adjust_mouse();
    }
    STRRRR[length] = 0;
    if (std::sscanf(STRRRR, "%d", value) == 1) return 1;
    std::fflush(nullptr);
    return 0;
}

int in_line_TT(char* buf, int capacity) { return read_line_TT(0, buf, capacity); }

int cscanf(const char* format, ...) {
    // After Esc the editor leaves the line unterminated: scan nothing.
    if (in_line_TT(print_string, int(sizeof print_string)) < 0) print_string[0] = 0;
    va_list args;
    va_start(args, format);
    const int n = std::vsscanf(print_string, format, args);
    va_end(args);
    return n;
}

int read_line_TT(int length, char* buf, int capacity) {
    if (!buf || capacity < 1) return -1;
    length = std::clamp(length, 0, capacity - 1);
    int pos = length;
    int x = wherex();
    const int y = wherey();
    clreol();
    for (;;) {
        gotoxy(x, y);
        ShowMouseCursor();
        const int code = input_something(x, y);
        symbol1 = i16(code);
        HideMouseCursor();
        if (code == bios::KEY_ENTER) {
            buf[length] = 0;
            return length;
        }
        // A pointer leaving the edit cell sideways does not move the edit.
        if ((code == bios::KEY_LEFT || code == bios::KEY_RIGHT) && mouse_react) continue;
        bool remove = false;
        switch (code) {
        case bios::KEY_ESC:
            std::fflush(nullptr);
            return -1;
        case bios::KEY_BACKSPACE:
            if (pos > 0) {
                --pos;
                --x;
                remove = true;
            }
            break;
        case bios::KEY_LEFT:
            if (pos > 0) {
                --pos;
                --x;
            }
            break;
        case bios::KEY_RIGHT:
            if (pos < length) {
                ++pos;
                ++x;
            }
            break;
        case bios::KEY_DEL:
            remove = true;
            break;
        default: {
            const char ch = char(code & 0xFF);
            if (!fits(length, pos, x, capacity)) {
                bell();
                break;
            }
            if (pos < length) {
                ins_sym_line(pos, length, x, y);
                std::memmove(buf + pos + 1, buf + pos, length - pos);
            }
            // Written as cprintf("%c") would write it, but not through
            // print_string, which may be the very buffer being edited.
            const char one[2] = {ch, 0};
            gotoxy(x, y);
            gprintf(one);
            buf[pos] = ch;
            ++pos;
            ++x;
            ++length;
            break;
        }
        }
        if (remove && pos < length) {
            std::memmove(buf + pos, buf + pos + 1, length - pos - 1);
            del_sym_line(pos, length, x, y);
            --length;
        }
    }
}

void del_sym_line(int pos, int length, int x, int y) {
    const int X = x + current_left - 1, Y = y + current_top - 1;
    const int n = length - pos;  // cells X + 1 .. X + n move to X .. X + n - 1
    if (n < 1 || n + 1 > 80) return;
    u8 cells[2 * 81];
    gettext(X, Y, X + n, Y, cells);
    puttext(X, Y, X + n - 1, Y, cells + 2);
}

void ins_sym_line(int pos, int length, int x, int y) {
    const int X = x + current_left - 1, Y = y + current_top - 1;
    const int n = length - pos;  // cells X .. X + n - 1 move to X + 1 .. X + n
    if (n < 1 || n > 80) return;
    u8 cells[2 * 80];
    gettext(X, Y, X + n - 1, Y, cells);
    puttext(X + 1, Y, X + n, Y, cells);
}

int correct_line_TT(const char* initial, char* buf, int capacity) {
    if (!buf || capacity < 1) return -1;
    const int x0 = wherex(), y0 = wherey();
    int length = 0;
    if (initial && *initial) {
        // Only what fits in the buffer and left of the row's last column.
        const int width = current_right - current_left + 1;
        length = std::min({int(std::strlen(initial)), capacity - 1, std::max(width - x0, 0)});
        std::memcpy(buf, initial, length);
        buf[length] = 0;
        gprintf(buf);
    }
    int code;
    while (!(code = check_somethingA())) platform::wait_input();
    const bool from_mouse = bios::bioskey(1) != code;
    point_at(wherex(), wherey());
    ShowMouseCursor();
    if (from_mouse) {
        // The button state was taken by this poll, so the editor would not
        // see it: act on it here as the editor acts on Enter or Esc.
        HideMouseCursor();
        if (code == bios::KEY_ENTER) {
            buf[length] = 0;
            return length;
        }
        std::fflush(nullptr);
        return -1;
    }
    if (code == bios::KEY_LEFT || code == bios::KEY_BACKSPACE || code == bios::KEY_ENTER) {
        HideMouseCursor();
        return read_line_TT(length, buf, capacity);
    }
    HideMouseCursor();
    gotoxy(x0, y0);
    clreol();
    putch(' ');
    point_at(wherex(), wherey());
    return read_line_TT(0, buf, capacity);
}
