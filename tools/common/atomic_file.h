// A file written whole or not at all: the bytes go to a temporary file in
// the target's folder, which replaces the target (rename) only once
// complete. Until then the target keeps its bytes; a file not committed is
// removed again, also when the process is stopped by a signal (see
// common/cleanup.h). No sync to disk: the promise is a whole file or the
// earlier one, not one that outlives a power loss. A target that exists
// and is no regular file (a device such as /dev/full, a FIFO) is written
// directly. A symbolic link at the target is replaced, never followed.
#pragma once
#include <cstdio>
#include <string>

namespace atomic_file {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile() { abandon(); }

    // Opens the temporary file for `target`. False, with the reason in
    // `error`, when it cannot be made.
    bool open(const std::string& target, std::string* error);
    // Where to write; null when not open.
    std::FILE* file() const { return file_; }
    // Whether the bytes go to a temporary file (which the commit puts in
    // place), not to the target itself.
    bool temporary() const { return file_ && !direct_; }
    // The path the bytes go to until the commit.
    const std::string& temp_path() const { return temp_; }
    // Flushes, closes and renames the file into place. False, with the
    // reason in `error`, when any of it fails; the target is then unchanged
    // and the temporary file removed.
    bool commit(std::string* error);
    // Closes and removes the temporary file; the target stays as it was.
    void abandon();

private:
    std::string target_, temp_;
    std::FILE* file_ = nullptr;
    bool direct_ = false;  // writing the target itself (no regular file)
    int slot_ = -1;        // in the cleanup list
};

// The whole of `bytes` as `target`, atomically. False, with the reason in
// `error`, on failure.
bool write_file(const std::string& target, const std::string& bytes, std::string* error);

}  // namespace atomic_file
