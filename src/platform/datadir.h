// The data folder: the host folder of the bundled data files (the hexamer
// dictionary and the splice matrices), looked in after the program's own
// DOS names. The build installs one; a tool or a test may set another.
#pragma once
#include <cstdio>

namespace platform {

// The folder the build installed the data files into.
const char* installed_data_dir();

// Makes `host_dir` the data folder; null or empty restores the installed one.
void set_data_dir(const char* host_dir);

// Opens the file `name` (a base name) of the data folder with the stdio
// `mode`. Null when it does not open, or when the name or the folder is empty.
std::FILE* open_data_file(const char* name, const char* mode);

}  // namespace platform
