// Line selection and line editing in the innermost window. Mouse buttons
// and pointer moves arrive as key codes: left = Enter, right = Esc, leaving
// the cell = an arrow (PgUp/PgDn past the window's first/last row).
#pragma once
#include "types.h"

// Key codes the routines test (scan code high, character low).
enum : int {
    KEY_ESC = 0x011B, KEY_ENTER = 0x1C0D, KEY_BACKSPACE = 0x0E08,
    KEY_UP = 0x4800, KEY_DOWN = 0x5000, KEY_LEFT = 0x4B00, KEY_RIGHT = 0x4D00,
    KEY_PGUP = 0x4900, KEY_PGDN = 0x5100, KEY_DEL = 0x5300,
};

extern i16 mouse_react;      // code made by the mouse in the last poll, else 0
extern i16 fixed_c;          // result of the last non-blocking poll
extern i16 symbol1;          // last key read by the editors
extern i16 tek_word;         // selected word number, kept between get_okno_word calls
extern i16 koor_w[2][40];    // first and last cell index of words 1..39 of a line
extern u8 bufwin1[160];      // highlighted line; afterwards the returned line text
extern u8 bufwin2[160];      // selected word's cells; afterwards the returned word
extern char STRRRR[80];      // digits typed into in_int_TT

int input_something(int x, int y);   // waits for an event at window cell (x, y)
int check_something(int x, int y);   // one poll: waiting key (left in buffer), mouse code or 0
int check_somethingA();              // one poll: waiting key, 7181 / 283 for a button, or 0
void adjust_mouse();                 // fits the pointer to the innermost window

// Chosen line (its first W - 1 characters), or null when cancelled, when no
// window is open or when the window has no non-blank line. The text lives
// in bufwin1 until the next call.
char* get_okno_line(int* line, int* key);
char* get_okno_line_react(int* line, int* key);
char* get_okno_word(int* line, int* word, int* key);

int in_yn(int* answer);      // row of the answer ('Y' or 'N'), -1 on Esc
int in_int_TT(int* value);   // 1 read, 0 none, -1 on Esc; at most 79 characters

// Line editors. `capacity` is the size of buf in bytes: the text never
// holds more than capacity - 1 characters, nor more than fit in the
// window's row left of its last column; a further character sounds the
// bell and is ignored. Return the length on Enter, -1 on Esc.
int in_line_TT(char* buf, int capacity);
int correct_line_TT(const char* initial, char* buf, int capacity);
int read_line_TT(int length, char* buf, int capacity);
void del_sym_line(int pos, int length, int x, int y);
void ins_sym_line(int pos, int length, int x, int y);
