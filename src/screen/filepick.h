// The file picker: a prompt pre-filled with a mask, then a paged list of
// the matching files of the directory.
#pragma once
#include "platform/dos.h"

constexpr int FILENAME_LEN = 40;   // the program's file name buffer, in bytes

// The chosen name is written into `name` (capacity bytes, at least 13);
// an empty name means nothing was chosen. The results are 1 when a name
// was chosen, else 0.
int get_filename(const char* mask, char* name, int capacity = FILENAME_LEN);
int get_filename1(const char* title, const char* mask, char* name, int capacity = FILENAME_LEN);
// Expects the prompt window open; closes it.
int search_filename(const char* mask, char* name, int capacity = FILENAME_LEN);
// Starts a new search for `name` and steps it to entry `first` of `count`
// (limited to count - rows + 1, at least 1). Returns 1 when it stands on a
// match, else 0.
int idi_file(const char* name, int first, int count, int rows, dos::ffblk* block);
