// The window stack: each open saves the cells under the window's frame and
// drop shadow into the background store, used as a stack, and draws the
// frame; each close draws the saved cells back. Every change of the
// innermost window fits the mouse pointer to it.
#include "screen/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "screen/mouse.h"

// Maintains a stack of text windows through these globals, which the functions below share.
// Opening goes through open_window, which writes the outer state to mas_okon[n_okon] and the
// covered cells to the store at vv_adr[n_okon], then raises n_okon and records the new window;
// close_okno undoes this from the same records. enter_okno and back_okno move the work to another
// open window and back without drawing, exchanging cursor, window and colours through mas_okon.
// ini_okno has to run first: until the store vv is allocated, opening returns 0.
i16 n_okon;
WinRecord mas_okon[MAX_OKON + 1];
WinRecord mas_okon_d[MAX_OKON + 1];
u8* vv;
u8* vv_adr[MAX_OKON + 1];
u8* adr;
WinRecord* RR = &mas_okon[0];
WinRecord* RR_STAR;
WinRecord* RR1;
const char* t_t_t = "Orvellacite";
u8 bufwin[160];

namespace {

enum class Kind { plain, titled, footed };

struct FrameChars {
    u8 top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr FrameChars DOUBLE_FRAME{201, 187, 200, 188, 205, 186};
constexpr FrameChars SINGLE_FRAME{218, 191, 192, 217, 196, 179};
constexpr u8 SEPARATOR = 205;
constexpr u8 SHADOW_ATTR = 8;  // dark grey on black

int entered_level = -1;  // level taken by enter_okno, -1 when none

void set_window(const WinRecord& r) { window(r.win_left, r.win_top, r.win_right, r.win_bottom); }

// The stored cursor comes back exactly, even where gotoxy would refuse it.
void restore_cursor(int x, int y) {
    current_x = i16(x);
    current_y = i16(y);
    // Cells count from 1 and pixel offsets from 0, so column 1 gives offset 0 whatever the step.
    current_gx = i16((x - 1) * step_gx);
    current_gy = i16((y - 1) * step_gy);
    gotoxy(x, y);
}

void restore(const WinRecord& r) {
    // The window comes before the cursor, because the stored cursor counts from that window's
    // corner.
    set_window(r);
    textattr(r.attribute);
    restore_cursor(r.cur_x, r.cur_y);
}

// A run of cells in the current attribute at window cell (x, y), drawn in
// place: the cursor is left there and nothing wraps or scrolls.
void draw_run(int x, int y, const u8* chars, int n) {
    if (n < 1) return;
    u8 cells[2 * 80];
    n = std::min(n, 80);
    for (int i = 0; i < n; ++i) {
        cells[2 * i] = chars[i];
        cells[2 * i + 1] = u8(current_att);
    }
    gotoxy(x, y);
    out_string(cells, n);
}

void draw_cell(int x, int y, u8 ch) { draw_run(x, y, &ch, 1); }

void draw_line(int x, int y, u8 first, u8 middle, int middle_count, const u8* last) {
    u8 chars[80];
    int n = 0;
    chars[n++] = first;
    // Stopping at 79 keeps one place free for `last`. A middle_count of zero or less draws the
    // ends alone.
    for (int i = 0; i < middle_count && n < 79; ++i) chars[n++] = middle;
    if (last) chars[n++] = *last;
    draw_run(x, y, chars, n);
}

// Redraws a strip of cells with their own characters in dark grey.
void shade(int left, int top, int right, int bottom) {
    // A frame against the right edge of the screen leaves no columns for its shadow; the bounds
    // then cross and nothing is drawn.
    if (left > right || top > bottom) return;
    for (int row = top; row <= bottom; ++row) {
        gettext(left, row, right, row, bufwin);
        for (int col = 0; col <= right - left; ++col) bufwin[2 * col + 1] = SHADOW_ATTR;
        puttext(left, row, right, row, bufwin);
    }
}

// The three kinds differ in frame, title and footer only. The refusals come before the first
// change to screen or records; after them the order is save, clear, shadow, frame, texts, and last
// the inner window.
int open_window(int left, int right, int top, int bottom, int background, int colour, Kind kind,
                const char* footer, const char* title) {
    if (n_okon >= MAX_OKON || !vv) return 0;
    // Nothing is drawn outside the screen.
    left = std::max(left, 1);
    top = std::max(top, 1);
    right = std::min(right, int(MAXX));
    bottom = std::min(bottom, int(MAXY));
    if (left > right || top > bottom) return 0;

    // The frame lies one cell outside the inner window, or on its edge where the screen ends. An
    // inner window of columns 10 to 30 and rows 5 to 10 gets a plain frame of columns 9 to 31 and
    // rows 4 to 11.
    const int frame_left = left <= 1 ? 1 : left - 1;
    const int frame_top = top <= 1 ? 1 : top - 1;
    const int frame_right = right < MAXX ? right + 1 : MAXX;
    // A footed frame needs three rows below the inner window: separator, footer text and border.
    const int below = kind == Kind::footed ? 3 : 1;
    // A footed frame that would pass the screen's last row is cut there.
    const int frame_bottom = bottom < MAXY ? std::min(bottom + below, int(MAXY)) : MAXY;
    // The shadow adds two columns and one row. For the plain frame above, columns 9 to 33 and rows
    // 4 to 12 are saved: 25 * 9 cells of 2 bytes, 450 bytes.
    const int saved_right = std::min(frame_right + 2, int(MAXX));
    const int saved_bottom = std::min(frame_bottom + 1, int(MAXY));
    const int size = (saved_right - frame_left + 1) * (saved_bottom - frame_top + 1) * 2;
    if ((vv_adr[n_okon] - vv) + size > MEMOWIN) return 0;

    adr = vv_adr[n_okon];
    vv_adr[n_okon + 1] = adr + size;
    RR_STAR = &mas_okon[n_okon];
    // The state in force goes into the record of the level below, before n_okon moves on;
    // close_okno returns to it from there.
    gettextinfo(RR_STAR);
    ++n_okon;
    gettext(frame_left, frame_top, saved_right, saved_bottom, adr);

    const bool set_colours = background != 0 || colour != 0;
    if (set_colours) {
        textbackground(background);
        textcolor(colour);
    }
    window_lei(frame_left, frame_top, frame_right, frame_bottom, current_bk);

    shade(frame_right + 1, frame_top + 1, saved_right, frame_bottom);
    // Without a spare row under the frame, saved_bottom is the frame's own last row, and shading
    // it would darken the border.
    if (saved_bottom > frame_bottom) shade(frame_left + 2, saved_bottom, saved_right, saved_bottom);

    const FrameChars& fc = kind == Kind::titled ? SINGLE_FRAME : DOUBLE_FRAME;
    window(1, 1, MAXX, MAXY);
    draw_cell(frame_right, frame_bottom, fc.bottom_right);

    // This window is the whole saved rectangle, shadow included. The gettextinfo into mas_okon_d
    // below records it, and close_okno takes from there where to put the cells back.
    window(frame_left, frame_top, saved_right, saved_bottom);
    const int w = frame_right - frame_left + 1, h = frame_bottom - frame_top + 1;
    if (frame_top < top) draw_line(1, 1, fc.top_left, fc.horizontal, w - 2, &fc.top_right);
    for (int row = 2; row <= h - 1; ++row) {
        if (frame_left < left) draw_cell(1, row, fc.vertical);
        if (frame_right > right) draw_cell(w, row, fc.vertical);
    }
    // No last character is passed, since the bottom right corner is already drawn.
    if (frame_bottom > bottom) draw_line(1, h, fc.bottom_left, fc.horizontal, w - 2, nullptr);
    // A frame cut at the bottom of the screen lacks the rows for separator and footer, so both are
    // left out.
    const bool has_footer = kind == Kind::footed && frame_bottom - 2 > bottom;
    if (has_footer) draw_line(2, h - 2, SEPARATOR, SEPARATOR, w - 3, nullptr);

    gettextinfo(&mas_okon_d[n_okon]);
    if (has_footer && footer) {
        // Cut to the frame's inside, so that it cannot wrap onto the border.
        char text[80];
        std::snprintf(text, sizeof text, "%.*s", std::max(w - 2, 0), footer);
        gotoxy(2, h - 1);
        highvideo();
        gprintf(text);
    }
    if (kind != Kind::plain) {
        const int len = title ? int(std::strlen(title)) : 0;
        if (frame_top < top && len > 0 && len < w) {
            // Places the title slightly left of the middle, and never on the corner: 10 characters
            // in a frame 40 wide start at column 40 / 2 - 10 / 2 - 2 = 13.
            gotoxy(std::max(2, w / 2 - len / 2 - 2), 1);
            highvideo();
            gprintf(title);
        }
        // Undoes the highvideo of title and footer with the attribute recorded before them.
        textattr(mas_okon_d[n_okon].attribute);
    }

    window(left, top, right, bottom);
    if (kind == Kind::footed && set_colours) {
        textbackground(background);
        textcolor(colour);
    }
    clrscr();
    gotoxy(1, 1);
    // Recorded only now, so that the new level holds the inner window with its cursor at the top
    // left; adjust_mouse reads this record.
    gettextinfo(&mas_okon[n_okon]);
    RR = &mas_okon[n_okon];
    adjust_mouse();
    return 1;
}

}  // namespace

WinRecord innermost_window() {
    if (n_okon > 0) return mas_okon[n_okon];
    WinRecord r;
    gettextinfo(&r);
    return r;
}

void adjust_mouse() {
    if (!DriverPresent) return;
    const WinRecord r = innermost_window();
    ResetMouse();
    // A cell is taken as 8 by 14 pixels. Window columns 10 to 30 give the range 73 to 239, and a
    // cursor in its first column puts the pointer at 9 * 8 + 4 = 76, the middle of the cell.
    SetMouseXRange((r.win_left - 1) * 8 + 1, r.win_right * 8 - 1);
    SetMouseYRange((r.win_top - 1) * 14 + 1, r.win_bottom * 14 - 1);
    SetMousePosition((current_left + current_x - 2) * 8 + 4, (current_top + current_y - 2) * 14 + 7);
}

int ini_okno() {
    ini_graph();
    // A second call keeps the store and only empties the stack.
    if (!vv) {
        vv = static_cast<u8*>(std::malloc(MEMOWIN));
        if (!vv) {
            std::printf("No memory for WIN!\n");
            std::exit(1);
        }
    }
    n_okon = 0;
    vv_adr[0] = vv;
    RR = &mas_okon[0];
    entered_level = -1;

    window(1, 1, MAXX, MAXY);
    gotoxy(1, 1);
    textbackground(0);
    clrscr();
    textcolor(7);
    // One row is drawn by characters, then read into bufwin and copied to the other rows.
    for (int i = 0; i < MAXX; ++i) putch(177);
    gettext(1, 1, MAXX, 1, bufwin);
    for (int row = 2; row <= MAXY; ++row) puttext(1, row, MAXX, row, bufwin);
    gotoxy(MAXX - 12, MAXY);
    textcolor(8);
    gprintf(t_t_t);
    textcolor(7);

    StartMouse();
    return InitMouseDriver();
}

int open_okno(int left, int right, int top, int bottom, int background, int colour) {
    return open_window(left, right, top, bottom, background, colour, Kind::plain, nullptr, nullptr);
}

int open_okno0(int left, int right, int top, int bottom, int background, int colour,
               const char* title) {
    return open_window(left, right, top, bottom, background, colour, Kind::titled, nullptr, title);
}

int open_okno1(int left, int right, int top, int bottom, int background, int colour,
               const char* footer, const char* title) {
    return open_window(left, right, top, bottom, background, colour, Kind::footed, footer, title);
}

int close_okno() {
    if (n_okon == 0) return 0;
    RR_STAR = &mas_okon_d[n_okon];
    adr = vv_adr[n_okon - 1];
    puttext(RR_STAR->win_left, RR_STAR->win_top, RR_STAR->win_right, RR_STAR->win_bottom, adr);
    --n_okon;
    // Forgets an entered level that has just been closed, so that back_okno does not write to its
    // record.
    if (entered_level > n_okon) entered_level = -1;
    RR = &mas_okon[n_okon];
    restore(*RR);
    adjust_mouse();
    return 1;
}

void window_lei(int left, int top, int right, int bottom, int background) {
    window(left, top, right, bottom);
    textbackground(background);
    clrscr();
}

int nomer_okno() { return n_okon; }

int enter_okno(int k) {
    if (k <= 0 || k > n_okon) return 0;
    // Keeps the innermost window's cursor and colours, which back_okno restores from this record.
    gettextinfo(&mas_okon[n_okon]);
    entered_level = k;
    RR1 = &mas_okon[k];
    restore(*RR1);
    adjust_mouse();
    return 1;
}

int back_okno() {
    // The entered window's state is stored before restore overwrites it, so a later enter_okno
    // continues where the work stopped.
    if (entered_level >= 1 && entered_level <= n_okon) gettextinfo(&mas_okon[entered_level]);
    entered_level = -1;
    RR = &mas_okon[n_okon];
    restore(*RR);
    adjust_mouse();
    return 1;
}

void scerpg(int row, int col) {
    const WinRecord r = innermost_window();
    const int width = r.win_right - r.win_left + 1, height = r.win_bottom - r.win_top + 1;
    if (row > height || col > width) return;
    row = std::max(row, 1);
    col = std::max(col, 1);
    set_window(r);
    if (row != 25 && row < height) {
        // Clears the rows below `row` through a temporary window: with win_top 5 and row 3, the
        // cursor row is screen row 7 and the window starts at 8. The clreol further down does the
        // rest of the row itself.
        window(r.win_left, r.win_top + row, r.win_right, r.win_bottom);
        clrscr();
        set_window(r);
    }
    gotoxy(col, row);
    clreol();
    adjust_mouse();
}

void scout(int row, int col, const char* text) {
    const WinRecord r = innermost_window();
    const int width = r.win_right - r.win_left + 1, height = r.win_bottom - r.win_top + 1;
    if (row > height || col > width) return;
    set_window(r);
    gotoxy(std::max(col, 1), std::max(row, 1));
    gprintf(text);
    adjust_mouse();
}

void rokonno1(int from) {
    const WinRecord r = innermost_window();
    // Moves only the left edge, and leaves the record alone so that rokonno2 can set the full
    // window again. A `from` of 2 keeps the edge, 3 moves it one column right.
    window(r.win_left + from - 2, r.win_top, r.win_right, r.win_bottom);
}

void rokonno2() { set_window(innermost_window()); }
