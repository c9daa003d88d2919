// The graphics text console: shadow cells, cursor and colours, glyph
// blits from sym7, gprintf's staged runs and window scrolling.
#include "screen/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bgi.h"
#include "platform/bios.h"
#include "platform/platform.h"
#include "screen/mouse.h"

// Draws text as 8 x 14 pixel images through BGI and mirrors characters and attributes in
// SCREEN_TEXT and SCREEN_COL, which gettext and gr_scroll read back. putch draws one cell with
// out_sym and writes its shadow itself, while gprintf stages a run and leaves both jobs to
// out_string. Both then move the cursor with gotoxy and call gr_scroll when the last row is used
// up. The window bounds, the shifts and the BGI viewport must agree, so window() sets them
// together. ini_graph has to run before anything is drawn.
i16 step_gx = 8, step_gy = 14;
i16 MAXX = 80, MAXY = 25;
i16 screen_width, screen_height;
i16 current_left = 1, current_top = 1, current_right = 80, current_bottom = 25;
// These match the default window at 1, 1: cursor column 1 gives screen column 1 + -1 + 1 = 1.
i16 shift_width = -1, shift_height = -1;
i16 current_x = 1, current_y = 1;
i16 current_gx, current_gy;
i16 current_co, current_bk, current_att;
u8 SCREEN_TEXT[60][80];
u8 SCREEN_COL[60][80];
u8 buf7[5200];
u8 c7[4], b7[4];
u8 buf_out[160];
char print_string[500];
// Goes into initgraph as DETECT and comes back as the driver found, which scroll_window later uses
// to pick its row arithmetic.
i16 graphdriver = bgi::DETECT, graphmode;

namespace {

constexpr int SHADOW_ROWS = 60, SHADOW_COLS = 80;
constexpr int IMAGE_CELLS = 92;  // cells that fit in buf7: 4 + 14 * 4 * 92 bytes

int window_width() { return current_right - current_left + 1; }
int window_height() { return current_bottom - current_top + 1; }

// A cell takes shadow values only where the console can draw it: inside the
// current window (drawing is clipped to it) and inside the shadow arrays.
bool drawable(int col, int row) {
    return col >= current_left && col <= current_right && row >= current_top &&
           row <= current_bottom && col >= 1 && col <= SHADOW_COLS && row >= 1 &&
           row <= SHADOW_ROWS;
}

// Cells outside the window are dropped silently, so callers may pass a run that is longer than the
// row.
void set_shadow(int col, int row, u8 ch, u8 att) {
    if (!drawable(col, row)) return;
    SCREEN_TEXT[row - 1][col - 1] = ch;
    SCREEN_COL[row - 1][col - 1] = att;
}

int cursor_col() { return current_x + shift_width + 1; }
int cursor_row() { return current_y + shift_height + 1; }

// The order matters: speaker::delay adds its time to the logged tone only while a sound is on, so
// nosound comes last.
void bell(int milliseconds) {
    speaker::sound(50);
    speaker::delay(milliseconds);
    speaker::nosound();
}

// Image header: width - 1 and height - 1 as little-endian 16-bit words.
void put_header(int cells) {
    // 92 cells give 735, or 0x02DF, stored as DF 02; the height of 14 is stored as 13.
    const int width = cells * 8 - 1, height = 13;
    buf7[0] = u8(width);
    buf7[1] = u8(width >> 8);
    buf7[2] = u8(height);
    buf7[3] = 0;
}

// masks[0] stands for colour bit 3 and masks[3] for bit 0, the plane order of the image. Colour 14
// (binary 1110) gives FF FF FF 00.
void plane_masks(u8* masks, int colour) {
    for (int k = 0; k < 4; ++k) masks[k] = (colour >> (3 - k)) & 1 ? 0xFF : 0;
}

// Blits up to IMAGE_CELLS cells of a run at window pixel x; with drawing
// off no image is built, since putimage would leave the pixels alone.
void blit_run(const u8* cells, int n, int x) {
    if (!platform::drawing()) return;
    put_header(n);
    u8* out = buf7 + 4;
    // Each scan line holds four planes, bit 3 first, and each plane holds one byte per cell, so
    // the plane loop must stay outside the cell loop.
    for (int j = 0; j < 14; ++j) {
        for (int k = 0; k < 4; ++k) {
            for (int i = 0; i < n; ++i) {
                const u8 ch = cells[2 * i], att = cells[2 * i + 1];
                const u8 g = sym7[ch][j];
                const u8 text = (att >> (3 - k)) & 1 ? 0xFF : 0;
                // Attribute 0x1E has background 1 and text 14: planes 0 to 2 take the glyph bits
                // and plane 3 their inverse. Attribute bit 7 is masked off.
                const u8 back = ((att >> 4) & 7) >> (3 - k) & 1 ? 0xFF : 0;
                *out++ = u8((back & ~g) | (text & g));
            }
        }
    }
    bgi::putimage(x, current_gy, buf7, bgi::COPY_PUT);
}

// Moves the cursor without the range check of gotoxy (restoring a saved
// cursor that lies outside the window it is restored into).
void place_cursor(int x, int y) {
    current_x = i16(x);
    current_y = i16(y);
    // The pixel position is relative to the viewport: cursor 3, 2 gives 16, 14.
    current_gx = i16((x - 1) * step_gx);
    current_gy = i16((y - 1) * step_gy);
}

// gr_scroll, then column 1 of the last row; in a one-row window, which
// does not scroll, the cursor still comes back to column 1.
void scroll_and_home() {
    gr_scroll();
    gotoxy(1, window_height());
}

// Windows too short for the BIOS block move are redrawn from the shadow
// cells, so that the screen keeps showing what the shadow cells hold.
void redraw_rows(int top, int bottom) {
    // out_string draws at the cursor, so the cursor is moved for every row and put back at the
    // end.
    const int saved_x = current_x, saved_y = current_y;
    for (int row = top; row <= bottom; ++row) {
        if (row < 1 || row > SHADOW_ROWS) continue;
        u8 cells[2 * SHADOW_COLS];
        int n = 0;
        for (int col = current_left; col <= current_right && col <= SHADOW_COLS; ++col) {
            if (col < 1) continue;
            cells[2 * n] = SCREEN_TEXT[row - 1][col - 1];
            cells[2 * n + 1] = SCREEN_COL[row - 1][col - 1];
            ++n;
        }
        // place_cursor is used instead of gotoxy so that the redraw does not call SetMousePosition
        // for every row.
        place_cursor(1, row - current_top + 1);
        out_string(cells, n);
    }
    place_cursor(saved_x, saved_y);
}

}  // namespace

// Opens graphics or ends the program with exit code 1. The window bounds and shifts are left as
// they were; only window() changes them.
void ini_graph() {
    graphdriver = bgi::DETECT;
    bgi::initgraph(&graphdriver, &graphmode, "");
    if (bgi::graphresult() != bgi::grOk) {
        std::printf(" Graphic driver load error\n");
        std::exit(1);
    }
    screen_width = i16(bgi::getmaxx());
    screen_height = i16(bgi::getmaxy());
    current_co = current_bk = current_att = 0;
    place_cursor(1, 1);
    // The shadow cells bound the console to 80 x 60 cells.
    MAXX = i16(std::min(bgi::getmaxx() / 8, SHADOW_COLS));
    // With getmaxy() at 479 this gives 34 rows; the cap keeps every row index inside the shadow
    // arrays.
    MAXY = i16(std::min(bgi::getmaxy() / 14, SHADOW_ROWS));
    for (int row = 0; row < MAXY; ++row) {
        std::memset(SCREEN_TEXT[row], ' ', MAXX);
        std::memset(SCREEN_COL[row], 0, MAXX);
    }
    // The row stride is SHADOW_COLS and not MAXX, because rows in SCREEN_TEXT lie 80 bytes apart
    // however wide the screen is.
    platform::set_text_cells(&SCREEN_TEXT[0][0], SHADOW_COLS, &MAXY, &MAXX);
}

void close_graph() { bgi::closegraph(); }

// Bounds are inclusive: columns 5 to 50 become viewport pixels 32 to 399. The cursor keeps its
// window-relative position, so it may lie outside the new window until the caller moves it.
void window(int left, int top, int right, int bottom) {
    current_left = i16(left);
    current_top = i16(top);
    current_right = i16(right);
    current_bottom = i16(bottom);
    shift_width = i16(left - 2);
    shift_height = i16(top - 2);
    bgi::setviewport((left - 1) * step_gx, (top - 1) * step_gy, right * step_gx - 1,
                     bottom * step_gy - 1, 1);
}

void gotoxy(int x, int y) {
    // A position outside the window is ignored and the cursor stays where it was; nothing is
    // clamped.
    if (x < 1 || y < 1 || x > window_width() || y > window_height()) return;
    place_cursor(x, y);
    // The target is the middle of the cell in screen pixels: window left 5 and x 3 mean column 7,
    // so 6 * 8 + 4 = 52.
    SetMousePosition((current_left + x - 2) * step_gx + 4, (current_top + y - 2) * step_gy + 7);
}

int wherex() { return current_x; }
int wherey() { return current_y; }

void textcolor(int colour) {
    current_co = i16(colour & 15);
    bgi::setcolor(current_co);
    current_att = i16(current_bk * 16 + current_co);
}

void textbackground(int colour) {
    current_bk = i16(colour & 7);
    current_att = i16(current_bk * 16 + current_co);
}

// current_att keeps the attribute as passed, bit 7 included, while current_bk takes only three
// bits. The BGI drawing colour is not changed here.
void textattr(int attribute) {
    current_co = i16(attribute & 15);
    current_bk = i16((attribute >> 4) & 7);
    current_att = i16(attribute);
}

void highvideo() {
    if (current_co < 8) textcolor(current_co + 8);
}

void normvideo() {
    if (current_co >= 8) textcolor(current_co - 8);
}

void clrscr() {
    bgi::clearviewport();
    bgi::setfillstyle(bgi::SOLID_FILL, current_bk);
    bgi::setcolor(current_bk);
    // The bar reaches one pixel beyond the window to the right and below; the clipping viewport
    // set by window() cuts that off.
    bgi::bar(0, 0, window_width() * step_gx, window_height() * step_gy);
    bgi::setcolor(current_co);
    for (int row = current_top; row <= current_bottom; ++row)
        for (int col = current_left; col <= current_right; ++col)
            set_shadow(col, row, ' ', u8(current_att));
}

void clreol() {
    const int row = cursor_row();
    // Narrows the viewport to the rest of the cursor row so that clearviewport wipes only that
    // strip; the window() call below restores the full viewport.
    bgi::setviewport((cursor_col() - 1) * step_gx, (row - 1) * step_gy,
                     current_right * step_gx - 1, row * step_gy - 1, 1);
    bgi::clearviewport();
    window(current_left, current_top, current_right, current_bottom);
    for (int col = cursor_col(); col <= current_right; ++col) set_shadow(col, row, ' ', u8(current_att));
}

void out_sym(int ch) {
    const u8 code = u8(ch);
    // The masks are set before the drawing test, so c7 and b7 follow the colours even when no
    // image is built.
    plane_masks(c7, current_co);
    plane_masks(b7, current_bk);
    if (!platform::drawing()) return;
    put_header(1);
    u8* out = buf7 + 4;
    for (int j = 0; j < 14; ++j) {
        const u8 g = sym7[code][j];
        for (int k = 0; k < 4; ++k) *out++ = u8((b7[k] & ~g) | (c7[k] & g));
    }
    bgi::putimage(current_gx, current_gy, buf7, bgi::COPY_PUT);
}

// Draws and shadows a run without moving the cursor or wrapping. A run of 100 cells goes out as 92
// and then 8, the second part 736 pixels further right. Shadow cells are written even when drawing
// is off.
void out_string(const u8* cells, int n) {
    if (n < 1) return;
    for (int first = 0; first < n; first += IMAGE_CELLS)
        blit_run(cells + 2 * first, std::min(IMAGE_CELLS, n - first), current_gx + first * step_gx);
    const int row = cursor_row(), col = cursor_col();
    for (int i = 0; i < n; ++i) set_shadow(col + i, row, cells[2 * i], cells[2 * i + 1]);
}

int putch(int ch) {
    // Brings the pixel position back in line with the cursor before drawing; a cursor outside the
    // window is left alone.
    gotoxy(current_x, current_y);
    const u8 code = u8(ch);
    // Only bell, line feed and carriage return act; other control codes are swallowed without
    // moving the cursor. Line feed also returns to column 1.
    if (code < 32 || code == 127) {
        if (code == 7) {
            bell(150);
        } else if (code == 10) {
            if (current_y >= window_height()) scroll_and_home();
            else gotoxy(1, current_y + 1);
        } else if (code == 13) {
            gotoxy(1, current_y);
        }
        return ch;
    }
    out_sym(code);
    set_shadow(cursor_col(), cursor_row(), code, u8(current_att));
    // Unlike gprintf, putch fills the last column and wraps at once, so a character in the
    // window's last cell scrolls the window.
    if (current_x + 1 <= window_width()) {
        gotoxy(current_x + 1, current_y);
    } else if (current_y >= window_height()) {
        scroll_and_home();
    } else {
        gotoxy(1, current_y + 1);
    }
    return ch;
}

// Collects printable characters in buf_out and draws them as one run when a control code, the
// right edge or the end of the string comes. Tabs end the run but print nothing. The result is
// always 1.
int gprintf(const char* s) {
    int n = 0;  // cells staged in buf_out
    // Draws the staged run before the cursor moves past it; the other order would draw it in the
    // wrong place.
    auto flush = [&] {
        out_string(buf_out, n);
        if (n > 0) gotoxy(current_x + n, current_y);
        n = 0;
    };
    auto line_break = [&] {
        out_string(buf_out, n);
        n = 0;
        if (current_y >= window_height()) scroll_and_home();
        else gotoxy(1, current_y + 1);
    };
    for (;;) {
        const u8 c = u8(*s);
        if (c != 10 && c != 13 && c != 7 && c != 9 && c != 0) {
            // The next cell would be column current_x + n. In an 80-column window staging stops
            // after column 79, so a run from column 1 takes 158 of the 160 bytes in buf_out.
            if (current_x + n >= window_width()) {
                // A one-column window has no cell gprintf may write: drop it.
                if (n == 0 && current_x <= 1) ++s;
                else line_break();
                // After a line break the character has not been consumed; it is tried again in
                // column 1 of the new row.
                continue;
            }
            buf_out[2 * n] = c;
            buf_out[2 * n + 1] = u8(current_att);
            ++n;
            ++s;
            continue;
        }
        if (c == 10) {
            ++s;
            line_break();
            continue;
        }
        flush();
        if (c == 0) return 1;
        if (c == 7) bell(250);
        else if (c == 13) gotoxy(1, current_y);
        ++s;
    }
}

// Formats into the shared print_string, so print_string itself must not be passed as an argument.
int cprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(print_string, sizeof print_string, format, args);
    va_end(args);
    if (n < 0) return 0;
    gprintf(print_string);
    // vsnprintf returns the untruncated length: 600 formatted characters print 499 and return 499.
    return std::min(n, int(sizeof print_string) - 1);
}

int cputs(const char* s) { return gprintf(s); }

// Reads the shadow cells, not the pixels. buf must hold two bytes for each cell of the rectangle;
// cells outside the shadow arrays come back as blanks with attribute 0, so the layout stays
// complete.
int gettext(int left, int top, int right, int bottom, void* buf) {
    u8* out = static_cast<u8*>(buf);
    for (int row = top; row <= bottom; ++row) {
        for (int col = left; col <= right; ++col) {
            const bool inside = row >= 1 && row <= SHADOW_ROWS && col >= 1 && col <= SHADOW_COLS;
            *out++ = inside ? SCREEN_TEXT[row - 1][col - 1] : ' ';
            *out++ = inside ? SCREEN_COL[row - 1][col - 1] : 0;
        }
    }
    return 1;
}

int puttext(int left, int top, int right, int bottom, const void* buf) {
    const u8* cells = static_cast<const u8*>(buf);
    const int saved_x = current_x, saved_y = current_y, saved_co = current_co, saved_bk = current_bk;
    const int wl = current_left, wt = current_top, wr = current_right, wb = current_bottom;
    // With the whole screen as window, cursor coordinates equal absolute ones and set_shadow
    // accepts every cell on the screen.
    window(1, 1, MAXX, MAXY);
    const int stride = right - left + 1;
    // Only the part on the screen is drawn; the buffer keeps its layout.
    const int first_col = std::max(left, 1), last_col = std::min(right, int(MAXX));
    for (int row = std::max(top, 1); row <= bottom && row <= MAXY; ++row) {
        if (first_col > last_col) break;
        // Skips what lies off the screen: with left -1 and right 5 the stride is 7, and the first
        // row starts 2 cells, or 4 bytes, into the buffer.
        const u8* line = cells + 2 * ((row - top) * stride + (first_col - left));
        gotoxy(first_col, row);
        if (stride >= 2) {
            out_string(line, last_col - first_col + 1);
        } else {
            textattr(line[1]);
            const u8 ch = line[0];
            if (ch < 32 || ch == 127) {
                putch(ch);
            } else {
                // Drawn in place: putch would wrap, and scroll the screen in
                // the last cell of the screen.
                out_sym(ch);
                set_shadow(first_col, row, ch, line[1]);
            }
        }
    }
    window(wl, wt, wr, wb);
    // Restores the cursor even if it lay outside the window, which gotoxy would refuse; gotoxy
    // then updates the mouse position when the cursor is inside.
    place_cursor(saved_x, saved_y);
    gotoxy(saved_x, saved_y);
    textcolor(saved_co);
    textbackground(saved_bk);
    return 1;
}

void gettextinfo(WinRecord* record) {
    record->win_left = u8(current_left);
    record->win_top = u8(current_top);
    record->win_right = u8(current_right);
    record->win_bottom = u8(current_bottom);
    record->attribute = u8(current_att);
    record->normal_attribute = u8(current_att);
    record->mode = 0;
    record->screen_height = u8(MAXY);
    record->screen_width = u8(MAXX);
    record->cur_x = u8(current_x);
    record->cur_y = u8(current_y);
}

int getch() { return bios::bioskey(0); }

// Extended keys have a zero low byte, which putch ignores, so they are returned without an echo.
int getche() {
    const int key = getch();
    putch(key & 0xFF);
    return key;
}

// Typed characters are not echoed. The result points to a static buffer, so a caller that needs
// two answers must copy the first.
char* getpass(const char* prompt, int limit) {
    static char text[80];
    // One byte is kept for the terminator; a negative limit becomes 0, and then each printable key
    // only sounds the bell.
    limit = std::min(std::max(limit, 0), int(sizeof text) - 1);
    clreol();
    gprintf(prompt);
    int length = 0;
    for (;;) {
        const int key = bios::bioskey(0);
        if (key == bios::KEY_ENTER) {
            text[length] = 0;
            return text;
        }
        if (key == bios::KEY_ESC) {
            std::fflush(nullptr);
            return nullptr;
        }
        if (key == bios::KEY_BACKSPACE) {
            if (length > 0) --length;
            continue;
        }
        const u8 ch = u8(key & 0xFF);
        // Drops control characters and extended keys, whose low byte is 0; codes from 128 up are
        // accepted.
        if (ch < 32 || ch == 127) continue;
        if (length < limit) text[length++] = char(ch);
        else bell(150);
    }
}

// Moves the shadow cells first, then the pixels: windows of two or three rows are redrawn from the
// shadow, taller ones are moved by scroll_window. A one-row window is left unchanged.
void gr_scroll() {
    if (window_height() == 1) return;
    // Goes from top to bottom so that each row is read before it is overwritten.
    for (int row = current_top; row < current_bottom; ++row) {
        for (int col = current_left; col <= current_right; ++col) {
            if (!drawable(col, row) || !drawable(col, row + 1)) continue;
            SCREEN_TEXT[row - 1][col - 1] = SCREEN_TEXT[row][col - 1];
            SCREEN_COL[row - 1][col - 1] = SCREEN_COL[row][col - 1];
        }
    }
    for (int col = current_left; col <= current_right; ++col)
        set_shadow(col, current_bottom, ' ', u8(current_att));
    // This is the same test by which scroll_window gives up, so exactly one of the two calls
    // updates the pixels; change both together.
    if (current_bottom - (current_top + 1) < 2) redraw_rows(current_top, current_bottom);
    scroll_window(current_left, current_top + 1, current_right, current_bottom);
    gotoxy(1, window_height());
}

// top is the first row that moves, and it moves into the row above. Areas of fewer than three rows
// are left alone, which gr_scroll makes up for.
void scroll_window(int left, int top, int right, int bottom) {
    if (bottom - top < 2) return;
    bios::REGS regs{};
    regs.h.ah = 0x06;  // scroll up
    regs.h.al = 1;
    // The background sits in the low four bits, since the BIOS service fills the freed rows with
    // BH & 15.
    regs.h.bh = u8(current_co * 16 + current_bk);
    regs.h.cl = u8(left - 1);
    regs.h.dl = u8(right - 1);
    if (graphdriver == bgi::EGA64) {
        // BIOS rows count from 0 and must include the row above top: top 6 and bottom 10 become
        // rows 4 to 9.
        regs.h.ch = u8(top - 2);
        regs.h.dh = u8(bottom - 1);
    } else {
        // The BIOS counts 16-pixel rows here.
        regs.h.ch = u8(((top - 1) * 14) / 16);
        // For bottom 10, 9 * 14 / 16 is 7, plus 1 gives BIOS row 8; it ends at pixel 143 and so
        // takes in the cell's last line, 139.
        regs.h.dh = u8(((bottom - 1) * 14) / 16 + 1);
    }
    bios::int86(0x10, &regs, &regs);
}

// The BIOS service keeps the low six bits of each component, so the range is 0 to 63, and ignores
// register numbers above 255; a negative n becomes such a number.
void set_VGA_color(int n, int red, int green, int blue) {
    bios::REGS regs{};
    regs.x.ax = 0x1010;  // set one DAC register
    regs.x.bx = u16(n);
    regs.h.dh = u8(red);
    regs.h.ch = u8(green);
    regs.h.cl = u8(blue);
    bios::int86(0x10, &regs, &regs);
}

// Each component is 0, 21, 42 or 63, from a low and a high intensity bit. Colour 20 (0x14) gives
// red 42, green 21 and blue 0.
void set_64_EGA_colors() {
    for (int i = 0; i <= 64; ++i) {
        const int r = (i & 0x20 ? 21 : 0) + (i & 0x04 ? 42 : 0);
        const int g = (i & 0x10 ? 21 : 0) + (i & 0x02 ? 42 : 0);
        const int b = (i & 0x08 ? 21 : 0) + (i & 0x01 ? 42 : 0);
        set_VGA_color(i, r, g, b);
    }
}

// A mode the BIOS service accepts also reloads the default palette and DAC, so colours set by
// set_VGA_color are lost. Shadow cells, window and cursor are not reset.
void set_terminal_mode(int m) {
    bios::REGS regs{};
    regs.h.ah = 0x00;  // set video mode
    regs.h.al = u8(m);
    bios::int86(0x10, &regs, &regs);
}
