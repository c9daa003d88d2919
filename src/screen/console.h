// Character-cell text console drawn in 16-colour graphics mode: windows,
// colours and a cursor over shadow cells, glyphs from an 8 x 14 font for
// code page 866, scrolling through the video BIOS.
//
// Cell coordinates count from 1. Window coordinates are absolute screen
// cells; cursor coordinates are relative to the current window.
#pragma once
#include "types.h"

// One window record, as gettextinfo fills it and the window stack keeps it:
// eleven unsigned bytes in this order.
struct WinRecord {
    u8 win_left, win_top, win_right, win_bottom;  // the current window
    u8 attribute, normal_attribute;               // both current_att
    u8 mode;                                      // always 0
    u8 screen_height, screen_width;               // MAXY, MAXX
    u8 cur_x, cur_y;                              // cursor column and row
};
static_assert(sizeof(WinRecord) == 11);

extern i16 step_gx, step_gy;                 // cell size in pixels, 8 and 14
extern i16 MAXX, MAXY;                       // screen size in cells (80 x 25 before start-up)
extern i16 screen_width, screen_height;      // getmaxx(), getmaxy()
extern i16 current_left, current_top, current_right, current_bottom;
extern i16 shift_width, shift_height;        // current_left - 2, current_top - 2
extern i16 current_x, current_y;             // cursor, 1-based, window-relative
extern i16 current_gx, current_gy;           // pixel position of the cursor cell in the window
extern i16 current_co;                       // text colour 0-15
extern i16 current_bk;                       // background colour 0-7
extern i16 current_att;                      // background in bits 4-6, colour in bits 0-3
extern u8 SCREEN_TEXT[60][80];               // shadow characters, [row - 1][column - 1]
extern u8 SCREEN_COL[60][80];                // shadow attributes, same index
extern const u8 sym7[256][14];               // the font, 14 scan lines per glyph, MSB leftmost
extern u8 buf7[5200];                        // glyph image under construction
extern u8 c7[4], b7[4];                      // plane masks of text and background colour
extern u8 buf_out[160];                      // staging run of gprintf: (character, attribute) pairs
extern char print_string[500];               // cprintf format buffer, cscanf line buffer (input.h)
extern i16 graphdriver, graphmode;

void ini_graph();
void close_graph();

void window(int left, int top, int right, int bottom);
void gotoxy(int x, int y);
int wherex();
int wherey();

void textcolor(int colour);
void textbackground(int colour);
void textattr(int attribute);
void highvideo();
void normvideo();

void clrscr();   // clears the window; the cursor stays
void clreol();   // clears to the window's right edge in black; the cursor stays
int putch(int ch);
int gprintf(const char* s);  // never writes into the window's last column
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));  // cut at 499 characters
int cputs(const char* s);

// (character, attribute) pairs of an absolute rectangle, row by row.
int gettext(int left, int top, int right, int bottom, void* buf);
int puttext(int left, int top, int right, int bottom, const void* buf);
void gettextinfo(WinRecord* record);

int getch();   // the whole 16-bit key code
int getche();
// Reads a hidden line of at most `limit` characters (and at most 79) after
// the prompt. Returns the text (valid until the next call), or null on Esc.
char* getpass(const char* prompt, int limit = 79);

void out_sym(int ch);                       // glyph at the cursor, current colours
void out_string(const u8* cells, int n);    // n (character, attribute) pairs at the cursor
void gr_scroll();                           // scrolls the current window up one row
void scroll_window(int left, int top, int right, int bottom);

void set_VGA_color(int n, int red, int green, int blue);
void set_64_EGA_colors();
void set_terminal_mode(int m);
