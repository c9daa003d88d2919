// DOS file services: streams on DOS paths, the current drive and the
// directory search. Paths use drive letters, backslashes, root or current
// directory; they resolve inside the host folder mapped to their drive.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include "types.h"

namespace dos {

// Opens a DOS path. A "b" in the mode gives a binary stream; otherwise the
// stream is text: CR LF reads as LF, LF writes as CR LF. Null on failure
// (errno set). Close with std::fclose.
std::FILE* fopen(const char* path, const char* mode);

// A DOS path that opens, for reading, the host file `host` or the bytes
// `held` instead of a file of its drive, for a tool that hands the system
// a file under a fixed name without copying it into a drive's folder. The
// path is matched in any letter case and with either separator; opening it
// for writing fails (EACCES). It holds until unmap_file or platform::init.
void map_file(const char* path, const std::string& host);
void hold_file(const char* path, std::string held);
void unmap_file(const char* path);
// Maps `path` to the host file it names now, if any, so that opening it
// again does not look through its folder again.
void pin_file(const char* path);
// The same for several paths, each folder looked through once.
void pin_files(std::initializer_list<const char*> paths);

// A DOS stream (text or binary by `mode`, as fopen) on the open host file
// descriptor `fd`, which it owns from then on. Null on failure (errno set).
std::FILE* fdopen(int fd, const char* mode);

// Current drive: 0 for A, 1 for B, 2 for C ...
int getdisk();

enum { FA_NORMAL = 0x00, FA_RDONLY = 0x01, FA_HIDDEN = 0x02, FA_SYSTEM = 0x04,
       FA_DIREC = 0x10, FA_ARCH = 0x20 };

// One directory search. Names are DOS names: upper case, 8.3 (host names
// that do not fit are listed as NAME~1.EXT aliases).
struct ffblk {
    char ff_name[13];  // NUL-terminated
    i32 ff_fsize;      // file size in bytes
    u8 ff_attrib;
    int ff_search;     // search handle, owned by the stand-in
    int ff_index;      // index of the next match
};

// First match of a mask ('*' and '?' as DOS matches them) among the
// ordinary files of a directory: 0 on success, -1 when there is none.
int findfirst(const char* mask, ffblk* blk, int attrib);
// Next match of the same search: 0 on success, -1 at the end.
int findnext(ffblk* blk);

}  // namespace dos
