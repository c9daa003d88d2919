// Read-only views of whole files: a large data file opened as a DOS binary
// stream is read in place instead of copied.
#pragma once
#include <cstddef>
#include <cstdio>
#include "types.h"

namespace dos {

// A read-only view of the `size` bytes of the binary stream f, when f is a
// regular file of exactly that size; null otherwise (a text stream, another
// size, or no view to be had), and the caller reads the stream instead. The
// view does not move the stream and stays valid after f is closed, until
// release_view.
const u8* view_file(std::FILE* f, std::size_t size);

// Brings the pages of a view into memory now, so that reading them later
// takes no page faults.
void populate_view(const u8* view, std::size_t size);

// Ends a view that view_file gave for `size` bytes.
void release_view(const u8* view, std::size_t size);

}  // namespace dos
