// Unnamed temporary files: a file open for reading and writing in the
// temporary folder (TMPDIR) that has no name in it, so that nothing is left
// behind however the process ends.
#pragma once
#include <cstdio>

namespace scratch_file {

// A new, empty scratch file, or null (errno set) when none can be made.
std::FILE* open();

}  // namespace scratch_file
