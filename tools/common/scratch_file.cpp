/*
 * Makes a nameless file in the temporary folder with O_TMPFILE or, where that is refused, by
 * unlinking a named file whose descriptor stays open.
 */
#include "common/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/cleanup.h"

namespace scratch_file {

std::FILE* open() {
    std::error_code ec;
    const std::string folder = std::filesystem::temp_directory_path(ec).string();
    if (ec) {
        errno = ec.value();
        return nullptr;
    }
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string name = folder + "/orvellacite-scratch.XXXXXX";
        // A stop between mkostemp and unlink would leave the name behind, so the signals wait
        // until both are done.
        cleanup::block_signals();
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) unlink(name.c_str());
        cleanup::unblock_signals();
    }
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "w+b");
    if (!f) {
        int err = errno;
        ::close(fd);
        // close() may change errno, which the caller reads for the reason.
        errno = err;
    }
    return f;
}

}  // namespace scratch_file
