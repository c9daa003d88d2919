// Paged output: the text is cut into lines at word ends and written one
// line per row; a small window asks before each further page.
#include "screen/pager.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/bios.h"
#include "screen/console.h"
#include "screen/input.h"
#include "screen/windows.h"

namespace {

// Asks in a one-row window under the innermost one; true for Enter (the
// key or the left button), false for Esc (or the right button).
bool continue_prompt() {
    const WinRecord r = innermost_window();
    const bool opened = open_okno(r.win_right - 20, r.win_right, r.win_bottom + 2, r.win_bottom + 2, 4, 7);
    if (opened) gprintf("Continue?(Esc/Enter)");
    int key;
    do key = input_something(wherex(), wherey());
    while (key != bios::KEY_ESC && key != bios::KEY_ENTER);
    if (opened) close_okno();
    return key == bios::KEY_ENTER;
}

}  // namespace

void wiwod(int from, int to, const char* text) {
    const WinRecord r = innermost_window();
    const int height = r.win_bottom - r.win_top + 1;
    const int line_width = std::min(to - from, r.win_right - r.win_left - from);
    int row = wherey();
    int rows_before_pause = (height - 2) - row;
    const char* rest = text ? text : "";
    while (*rest) {
        rokonno1(from);
        gotoxy(3, row);
        char piece[128];
        const int len = int(std::strlen(rest));
        int take;
        if (len <= line_width) {
            take = len;
        } else {
            // Break after the last character within the line that is
            // neither a letter nor a digit.
            int i = line_width - 1;
            while (i >= 0 && std::isalnum(u8(rest[i]))) --i;
            if (i < 0) break;
            take = i + 1;
        }
        take = std::min(take, int(sizeof piece) - 1);
        std::memcpy(piece, rest, take);
        piece[take] = 0;
        rest += take;
        cprintf("%s", piece);
        if (!std::strchr(piece, '\n')) cprintf("\n\r");
        row = wherey();
        --rows_before_pause;
        if (rows_before_pause <= 0 && row >= height - 2) {
            // The prompt's open stores the current window into the innermost
            // record: let that be the whole window, not the narrowed one.
            rokonno2();
            if (!continue_prompt()) break;
            rows_before_pause = height - 5;
        }
    }
    rokonno2();
    gotoxy(1, row);
    adjust_mouse();
}
