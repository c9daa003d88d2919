// Word-wrapped paged output in the innermost window of the window stack,
// pausing with a prompt when the window is full.
#pragma once

// Writes text from column `from` in lines of at most to - from characters,
// broken after a character that is neither a letter nor a digit. When the
// window is full it asks "Continue?(Esc/Enter)": Esc ends the output.
void wiwod(int from, int to, const char* text);
