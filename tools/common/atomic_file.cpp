#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/cleanup.h"

namespace atomic_file {

namespace {

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string reason(int err) { return std::strerror(err); }

// Puts `temp` in the place of `target`, as rename does. An existing target
// is swapped with the temporary file, which is then removed: a rename over
// an existing file makes ext4 write the new file's data out at once, which
// costs a run a quarter of a millisecond and promises no more than this
// file does (see atomic_file.h). Where no swap can be made, a rename.
bool replace(const std::string& temp, const std::string& target) {
    // Only a regular file is swapped: rename refuses what it must refuse
    // (a folder in the target's place), and a link is replaced, not followed.
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        unlink(temp.c_str());
        return true;
    }
    return std::rename(temp.c_str(), target.c_str()) == 0;
}

}  // namespace

bool AtomicFile::open(const std::string& target, std::string* error) {
    abandon();
    target_ = target;
    struct stat st {};
    bool exists = lstat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        *error = "it is a folder";
        return false;
    }
    if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        // A device or a FIFO takes the bytes as they come.
        file_ = std::fopen(target.c_str(), "wb");
        if (!file_) {
            *error = reason(errno);
            return false;
        }
        direct_ = true;
        temp_ = target;
        return true;
    }
    const std::string folder = folder_of(target);
    // A name no other process picks (its number in it) and no earlier file
    // of this one holds (the time in it); one that exists is passed over.
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(now.tv_nsec) ^
                    static_cast<unsigned>(now.tv_sec) * 40503u;
    int fd = -1;
    // No stop between making the file and remembering it.
    cleanup::block_signals();
    for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
        char suffix[16];
        seed = seed * 1664525u + 1013904223u;
        std::snprintf(suffix, sizeof suffix, ".%08x", seed);
        temp_ = folder + "/." + base_of(target) + suffix + ".tmp";
        fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    int open_errno = errno;
    if (fd >= 0) slot_ = cleanup::remember_path(temp_, false);
    cleanup::unblock_signals();
    errno = open_errno;
    if (fd < 0) {
        *error = reason(errno);
        temp_.clear();
        return false;
    }
    // A replaced regular file keeps its permissions.
    if (exists && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        *error = reason(errno);
        ::close(fd);
        abandon();
        return false;
    }
    return true;
}

bool AtomicFile::commit(std::string* error) {
    if (!file_) {
        *error = "not open";
        return false;
    }
    errno = 0;
    int err = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) err = errno ? errno : EIO;
    if (std::fclose(file_) != 0 && !err) err = errno ? errno : EIO;
    file_ = nullptr;
    if (!err && !direct_ && !replace(temp_, target_)) err = errno;
    if (err) {
        *error = reason(err);
        abandon();
        return false;
    }
    cleanup::forget_path(slot_);
    slot_ = -1;
    temp_.clear();
    return true;
}

void AtomicFile::abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!direct_ && !temp_.empty()) unlink(temp_.c_str());
    cleanup::forget_path(slot_);
    slot_ = -1;
    temp_.clear();
    direct_ = false;
}

bool write_file(const std::string& target, const std::string& bytes, std::string* error) {
    AtomicFile f;
    if (!f.open(target, error)) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.file()) != bytes.size()) {
        *error = reason(errno);
        return false;
    }
    return f.commit(error);
}

}  // namespace atomic_file
