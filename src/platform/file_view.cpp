// Whole-file views through the host's memory mapping.
#include "platform/file_view.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dos {

const u8* view_file(std::FILE* f, std::size_t size) {
    if (!f || size == 0) return nullptr;
    const int fd = ::fileno(f);  // -1 for the text streams, which have no host file of their own
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) != size)
        return nullptr;
    void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    return view == MAP_FAILED ? nullptr : static_cast<const u8*>(view);
}

void populate_view(const u8* view, std::size_t size) {
    if (!view) return;
#ifdef MADV_POPULATE_READ
    if (::madvise(const_cast<u8*>(view), size, MADV_POPULATE_READ) == 0) return;
#endif
    // Without the advice: a read from each page.
    const long page = ::sysconf(_SC_PAGESIZE);
    volatile u8 sink = 0;
    for (std::size_t at = 0; at < size; at += static_cast<std::size_t>(page > 0 ? page : 4096)) sink = sink + view[at];
}

void release_view(const u8* view, std::size_t size) {
    if (view) ::munmap(const_cast<u8*>(view), size);
}

}  // namespace dos
