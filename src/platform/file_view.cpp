// Whole-file views through the host's memory mapping.
#include "platform/file_view.h"

#include <sys/mman.h>
#include <sys/stat.h>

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

void release_view(const u8* view, std::size_t size) {
    if (view) ::munmap(const_cast<u8*>(view), size);
}

}  // namespace dos
