// Frame maps: every 18-letter window of POS1 tested against the hexamer
// dictionary in its own frame, with stop marks; drawn as three tick rows.
#pragma once
#include "types.h"

// Tests the window of idl2 letters at p2: 1 for a hit, else 0. Sets STOPS[0]
// when a stop codon is met; real_length receives 3 x the amino acids before it.
int CHECK_AKO(const char* p2, int idl2, int* real_length);

// Fills FRAME_MAP (cleared by the caller) for the IDL1 letters of POS1 and
// draws the ticks at rows yshift + 15 f. Stops at once when Esc is waiting.
void BUILD_MAPS(int xshift, int yshift, float koeff, int IDL1);

// Starts answering on a background thread the dictionary tests of the next
// pass over these `length` letters of POS1 and, with both_strands, of the
// pass after it over their reverse complement (the direct and the inverted
// strand): the first pass shares its tests with that thread, the second
// finds them answered. The same letters again, before any pass took its
// tests, keep what is under way.
void prepare_frame_maps(const char* letters, int length, bool both_strands);
