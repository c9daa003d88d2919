// The data folder: the host folder of the bundled data files (the hexamer
// dictionary and the splice matrices), looked in after the program's own
// DOS names. The build names one; an installed copy finds its own beside
// the executable; a tool or a test may set another.
#pragma once
#include <cstdio>

namespace platform {

// The folder of the bundled data files: <folder of the executable>/../share/
// orvellacite when that folder exists (an installed copy, wherever it was
// moved), else the folder the build named (ORV_DATA_DIR).
const char* installed_data_dir();

// Makes `host_dir` the data folder; null or empty restores the installed one.
void set_data_dir(const char* host_dir);

// The data folder in use.
const char* data_dir();

// Opens the file `name` (a base name) of the data folder with the stdio
// `mode`. Null when it does not open, or when the name or the folder is empty.
std::FILE* open_data_file(const char* name, const char* mode);

}  // namespace platform
