// DOS file streams on DOS paths. Binary streams are the host's; text
// streams keep CR LF line ends in the file and LF in the program, and end
// the text at a ^Z.
#include "platform/dos.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos_paths.h"

namespace dos {
namespace {

struct OpenMode {
    char kind = 0;      // 'r', 'w' or 'a'
    bool update = false;
    bool binary = false;
};

bool parse_mode(const char* mode, OpenMode* m) {
    if (!mode || !std::strchr("rwa", mode[0]) || mode[0] == 0) return false;
    m->kind = mode[0];
    for (const char* c = mode + 1; *c; ++c) {
        if (*c == '+') m->update = true;
        else if (*c == 'b') m->binary = true;
        else if (*c != 't') return false;
    }
    return true;
}

// Text streams: CR LF in the file, LF in the program.
// Positions seen by the program count the translated bytes; a seek maps
// them back to file offsets by scanning the file from its start. A ^Z
// (0x1A) ends the text, as DOS text streams read it.

struct TextStream {
    int fd = -1;
    long long logical = 0;      // program-side position of the next byte
    std::vector<char> decoded;  // translated read-ahead
    size_t next = 0;
    bool pending_cr = false;    // CR at the end of the last raw chunk
    bool at_ctrl_z = false;
};

ssize_t read_retry(int fd, char* buf, size_t n) {
    for (;;) {
        ssize_t r = ::read(fd, buf, n);
        if (r >= 0 || errno != EINTR) return r;
    }
}

bool write_all(int fd, const char* buf, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, buf, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        buf += w;
        n -= size_t(w);
    }
    return true;
}

void decode(TextStream& t, const char* raw, size_t n) {
    const void* ctrl_z = std::memchr(raw, 0x1A, n);
    const size_t stop = ctrl_z ? static_cast<size_t>(static_cast<const char*>(ctrl_z) - raw) : n;
    size_t i = 0;
    while (i < n) {
        if (t.pending_cr) {
            t.pending_cr = false;
            if (raw[i] == '\n') {
                t.decoded.push_back('\n');
                ++i;
                continue;
            }
            t.decoded.push_back('\r');
        }
        // The bytes up to the next CR or ^Z are themselves.
        const void* cr = std::memchr(raw + i, '\r', stop - i);
        const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - raw) : stop;
        t.decoded.insert(t.decoded.end(), raw + i, raw + end);
        if (end == n) return;
        if (raw[end] == 0x1A) {
            t.at_ctrl_z = true;
            return;
        }
        t.pending_cr = true;
        i = end + 1;
    }
}

// Refills the read-ahead; false at the end of the text or on an error.
bool refill(TextStream& t, bool* error) {
    t.decoded.clear();
    t.next = 0;
    char raw[4096];
    while (t.decoded.empty() && !t.at_ctrl_z) {
        ssize_t n = read_retry(t.fd, raw, sizeof raw);
        if (n < 0) {
            *error = true;
            return false;
        }
        if (n == 0) {
            if (t.pending_cr) t.decoded.push_back('\r');
            t.pending_cr = false;
            break;
        }
        decode(t, raw, size_t(n));
    }
    return !t.decoded.empty();
}

struct Scan {
    long long raw;      // file offset
    long long logical;  // translated position at that offset
};

// Walks the file from its start until `target` translated bytes have
// passed, or to the end of the text.
Scan scan_text(int fd, long long target) {
    Scan s{0, 0};
    if (target == 0) return s;
    char buf[4096];
    long long base = 0;
    bool prev_cr = false;
    for (;;) {
        ssize_t n = pread(fd, buf, sizeof buf, base);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            char b = buf[i];
            if (prev_cr) {
                prev_cr = false;
                // A CR LF pair is one byte; a lone CR is itself.
                s.raw = base + i + (b == '\n' ? 1 : 0);
                s.logical += 1;
                if (b == '\n') continue;
            }
            if (s.logical == target) return s;
            if (b == 0x1A) return s;
            if (b == '\r') {
                prev_cr = true;
                s.raw = base + i;
                continue;
            }
            s.raw = base + i + 1;
            s.logical += 1;
        }
        base += n;
    }
    if (prev_cr) {
        s.raw = base;
        s.logical += 1;
    }
    return s;
}

void resync_for_write(TextStream& t) {
    if (t.next == t.decoded.size() && !t.pending_cr && !t.at_ctrl_z) return;
    Scan s = scan_text(t.fd, t.logical);
    lseek(t.fd, s.raw + (t.logical - s.logical), SEEK_SET);
    t.decoded.clear();
    t.next = 0;
    t.pending_cr = t.at_ctrl_z = false;
}

ssize_t text_read(void* cookie, char* buf, size_t size) {
    auto* t = static_cast<TextStream*>(cookie);
    if (t->next == t->decoded.size()) {
        bool error = false;
        if (!refill(*t, &error)) return error ? -1 : 0;
    }
    size_t n = std::min(size, t->decoded.size() - t->next);
    std::memcpy(buf, t->decoded.data() + t->next, n);
    t->next += n;
    t->logical += (long long)n;
    return ssize_t(n);
}

ssize_t text_write(void* cookie, const char* buf, size_t size) {
    auto* t = static_cast<TextStream*>(cookie);
    resync_for_write(*t);
    std::string out;
    out.reserve(size + size / 16 + 2);
    for (const char *from = buf, *end = buf + size; from < end;) {
        const char* feed = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
        const char* stop = feed ? feed : end;
        out.append(from, size_t(stop - from));
        if (feed) out.append("\r\n", 2);
        from = feed ? feed + 1 : end;
    }
    if (!write_all(t->fd, out.data(), out.size())) return -1;
    t->logical += (long long)size;
    return ssize_t(size);
}

int text_seek(void* cookie, off64_t* offset, int whence) {
    auto* t = static_cast<TextStream*>(cookie);
    long long target;
    if (whence == SEEK_SET)
        target = *offset;
    else if (whence == SEEK_CUR)
        target = t->logical + *offset;
    else if (whence == SEEK_END)
        target = scan_text(t->fd, LLONG_MAX).logical + *offset;
    else
        return -1;
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    if (target != t->logical || whence == SEEK_END || t->at_ctrl_z) {
        Scan s = scan_text(t->fd, target);
        if (lseek(t->fd, s.raw + (target - s.logical), SEEK_SET) < 0) return -1;
        t->decoded.clear();
        t->next = 0;
        t->pending_cr = t->at_ctrl_z = false;
        t->logical = target;
    }
    *offset = target;
    return 0;
}

int text_close(void* cookie) {
    auto* t = static_cast<TextStream*>(cookie);
    int r = ::close(t->fd);
    delete t;
    return r;
}

int open_flags(const OpenMode& m) {
    int flags = O_CLOEXEC;
    if (m.kind == 'r') flags |= m.update ? O_RDWR : O_RDONLY;
    if (m.kind == 'w') flags |= (m.update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    if (m.kind == 'a') flags |= (m.update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    return flags;
}

// A text stream on `fd`, which it owns (closed also when none is made).
std::FILE* open_text(int fd, const OpenMode& m) {
    auto* t = new TextStream;
    t->fd = fd;
    if (m.kind == 'a') t->logical = scan_text(fd, LLONG_MAX).logical;
    cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
    char cmode[3] = {m.kind, m.update ? '+' : '\0', '\0'};
    std::FILE* f = fopencookie(t, cmode, io);
    if (!f) {
        ::close(fd);
        delete t;
    }
    return f;
}

// The host stdio mode of a binary stream.
std::string binary_mode(const OpenMode& m) { return std::string(1, m.kind) + (m.update ? "b+" : "b"); }

// A read-only stream over bytes in memory: the held bytes, or for a text
// stream what a text stream reads from them.
struct MemoryStream {
    std::shared_ptr<const std::string> bytes;
    size_t at = 0;
};

ssize_t memory_read(void* cookie, char* buf, size_t size) {
    auto* m = static_cast<MemoryStream*>(cookie);
    size_t n = std::min(size, m->bytes->size() - m->at);
    std::memcpy(buf, m->bytes->data() + m->at, n);
    m->at += n;
    return ssize_t(n);
}

int memory_seek(void* cookie, off64_t* offset, int whence) {
    auto* m = static_cast<MemoryStream*>(cookie);
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)m->at : (long long)m->bytes->size();
    long long target = base + *offset;
    if (target < 0) {
        errno = EINVAL;
        return -1;
    }
    // As in a file, a position past the end reads nothing.
    m->at = size_t(std::min<long long>(target, (long long)m->bytes->size()));
    *offset = target;
    return 0;
}

int memory_close(void* cookie) {
    delete static_cast<MemoryStream*>(cookie);
    return 0;
}

std::FILE* open_held(const std::shared_ptr<const std::string>& held, const OpenMode& m) {
    auto* stream = new MemoryStream;
    // Text without CR or ^Z reads as it is.
    const bool plain = !std::memchr(held->data(), '\r', held->size()) && !std::memchr(held->data(), 0x1A, held->size());
    if (m.binary || plain) {
        stream->bytes = held;
    } else {
        TextStream t;
        decode(t, held->data(), held->size());
        if (t.pending_cr) t.decoded.push_back('\r');
        stream->bytes = std::make_shared<const std::string>(t.decoded.begin(), t.decoded.end());
    }
    cookie_io_functions_t io{memory_read, nullptr, memory_seek, memory_close};
    std::FILE* f = fopencookie(stream, "r", io);
    if (!f) delete stream;
    return f;
}

}  // namespace

std::FILE* fopen(const char* path, const char* mode) {
    OpenMode m;
    if (!parse_mode(mode, &m)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string host;
    if (const paths::MappedFile* mapped = paths::mapped_file(path)) {
        if (m.kind != 'r' || m.update) {
            errno = EACCES;
            return nullptr;
        }
        if (mapped->held) return open_held(mapped->held, m);
        host = mapped->host;
    } else if (!paths::resolve_file(path, m.kind != 'r', &host)) {
        return nullptr;
    }
    if (!m.binary) {
        int fd = ::open(host.c_str(), open_flags(m), 0666);
        return fd < 0 ? nullptr : open_text(fd, m);
    }
    return std::fopen(host.c_str(), binary_mode(m).c_str());
}

std::FILE* fdopen(int fd, const char* mode) {
    OpenMode m;
    if (!parse_mode(mode, &m)) {
        ::close(fd);
        errno = EINVAL;
        return nullptr;
    }
    if (!m.binary) return open_text(fd, m);
    std::FILE* f = ::fdopen(fd, binary_mode(m).c_str());
    if (!f) {
        int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

}  // namespace dos
