// The window stack: framed, shadowed text windows opened over saved
// backgrounds and closed in reverse order, and the shaded start screen.
#pragma once
#include "screen/console.h"

constexpr int MEMOWIN = 40000;   // bytes of the background store
constexpr int MAX_OKON = 15;     // windows that can be open at once

extern i16 n_okon;                        // open windows, 0..15
extern WinRecord mas_okon[MAX_OKON + 1];  // level 0: state before the first window; k: inner window k
extern WinRecord mas_okon_d[MAX_OKON + 1];// window k's saved rectangle as a window
extern u8* vv;                            // the background store
extern u8* vv_adr[MAX_OKON + 1];          // where the saved cells of window k + 1 begin
extern u8* adr;                           // saved cells of the window being opened or closed
extern WinRecord* RR;                     // record of the innermost window
extern WinRecord* RR_STAR;                // record filled on open, read on close
extern WinRecord* RR1;                    // record of the window entered with enter_okno
extern const char* t_t_t;                 // the title word
extern u8 bufwin[160];                    // scratch row of (character, attribute) pairs

// Graphics, the shaded screen, the store and the mouse. Returns the mouse
// driver's presence (non-zero) or 0.
int ini_okno();

// Inner window in absolute cells, columns first. Returns 1, or 0 when 15
// windows are open or the saved background does not fit in the store
// (nothing changes then). Background and colour both 0 keep the current
// colours.
int open_okno(int left, int right, int top, int bottom, int background, int colour);
int open_okno0(int left, int right, int top, int bottom, int background, int colour,
               const char* title);
int open_okno1(int left, int right, int top, int bottom, int background, int colour,
               const char* footer, const char* title);
int close_okno();   // 1, or 0 when no window is open

// The record of the innermost window; with no window open, the current
// console window.
WinRecord innermost_window();
// Fits the mouse pointer to the innermost window: reset, the window's
// pixel ranges, and the pointer on the cursor cell. Nothing without a driver.
void adjust_mouse();

void window_lei(int left, int top, int right, int bottom, int background);
int nomer_okno();
int enter_okno(int k);   // work in the window of level k; 0 for k <= 0 or k > n_okon
int back_okno();         // back to the innermost window

void scerpg(int row, int col);
void scout(int row, int col, const char* text);
void rokonno1(int from);
void rokonno2();
