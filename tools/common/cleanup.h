// What a tool leaves behind when it stops early: temporary files and work
// folders are removed and child processes ended, whether the tool exits,
// returns from main or is stopped by SIGINT, SIGTERM, SIGHUP or SIGXFSZ.
// The lists are kept in fixed storage so that the signal handler can walk
// them without allocating.
#pragma once
#include <sys/types.h>

#include <string>

namespace cleanup {

// Installs the handlers for the stopping signals and the exit hook. A
// stopping signal ends the process with status 128 + the signal number and
// the line "TOOL: stopped by signal N" after the cleanup.
void install(const char* tool);

// A file (or, with `folder`, a folder and everything in it) removed when the
// process stops early. Returns a slot for forget(); -1 when the list is full.
int remember_path(const std::string& path, bool folder);
void forget_path(int slot);

// A child process ended (SIGKILL, then reaped) when the process stops early.
void remember_child(pid_t pid);
void forget_child(pid_t pid);

// Blocks the stopping signals around fork(), so that no handler runs in a
// child before child_started() has reset them.
void block_signals();
void unblock_signals();

// In a child after fork(): the default handlers again, nothing inherited to
// clean up, and an end of the child when its parent ends (also when the
// parent ended before this call).
void child_started(pid_t parent);

// Removes every remembered path now, as a stop does (for the exit paths).
void remove_paths();

}  // namespace cleanup
