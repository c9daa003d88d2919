// Line selection and line editing in the innermost window of the window
// stack. Mouse buttons and pointer moves arrive as key codes (bios.h):
// left = Enter, right = Esc, leaving the cell = an arrow (PgUp/PgDn past
// the window's first/last row).
#pragma once
#include "platform/bios.h"
#include "types.h"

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
int check_somethingA();              // one poll: waiting key, Enter / Esc for a button, or 0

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

// Reads one edited line into print_string (in_line_TT) and scans it with
// the format; returns the scan's count. After Esc nothing is scanned.
int cscanf(const char* format, ...) __attribute__((format(scanf, 1, 2)));
