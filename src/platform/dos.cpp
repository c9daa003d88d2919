// DOS file services over host folders: drive letters, DOS path syntax,
// names without letter case, 8.3 listings with NAME~N.EXT aliases, and text
// streams that keep CR LF line ends in the file.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/internal.h"

namespace dos {
namespace {

struct DriveMap {
    std::string roots[26];
    int current = 2;
};

DriveMap make_default_map() {
    DriveMap m;
    m.roots[2] = ".";
    return m;
}

DriveMap& drive_map() {
    static DriveMap m = make_default_map();
    return m;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string upper(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = upper(c);
    return r;
}

bool equal_nocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Characters DOS accepts in a short name besides letters and digits.
bool dos_name_char(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// The host name as a DOS 8.3 name (upper case), or "" when it does not fit.
std::string short_name(const std::string& host) {
    size_t dot = host.find('.');
    std::string base = host.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : host.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.find('.') != std::string::npos || ext.size() > 3)
        return "";
    if (dot != std::string::npos && ext.empty()) return "";
    for (char c : base + ext)
        if (!dos_name_char(static_cast<unsigned char>(c))) return "";
    return upper(host);
}

// Alias characters: DOS name characters upper-cased, blanks and dots
// dropped, anything else (one per UTF-8 code point) as '_'.
std::string alias_part(const std::string& s, size_t limit) {
    std::string r;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (r.size() == limit) break;
        if (c == ' ' || c == '.' || (c >= 0x80 && c < 0xC0)) continue;
        r += dos_name_char(c) ? upper(ch) : '_';
    }
    return r;
}

struct Entry {
    std::string host;  // name in the host folder
    std::string dos;   // the DOS name: 8.3, upper case
    bool dir = false;
    bool file = false;
    bool readonly = false;
    long long size = 0;
};

// The visible entries of a host folder in sorted host-name order, each with
// its DOS name. Dot files count as hidden and are left out. Host names that
// do not fit 8.3, or whose upper-case form an earlier name already took,
// get aliases ~1, ~2 ... in that same order.
std::vector<Entry> list_dir(const std::string& folder) {
    std::vector<Entry> entries;
    DIR* d = opendir(folder.c_str());
    if (!d) return entries;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        Entry en;
        en.host = e->d_name;
        std::string full = folder + "/" + en.host;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
        en.dir = S_ISDIR(st.st_mode);
        en.file = S_ISREG(st.st_mode);
        en.size = st.st_size;
        en.readonly = en.file && access(full.c_str(), W_OK) != 0;
        entries.push_back(en);
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.host < b.host; });

    std::set<std::string> taken;
    std::vector<Entry*> need_alias;
    for (Entry& en : entries) {
        std::string s = short_name(en.host);
        if (!s.empty() && taken.insert(s).second)
            en.dos = s;
        else
            need_alias.push_back(&en);
    }
    for (Entry* en : need_alias) {
        size_t dot = en->host.rfind('.');
        std::string base = alias_part(en->host.substr(0, dot), 8);
        std::string ext = dot == std::string::npos || dot == 0 ? "" : alias_part(en->host.substr(dot + 1), 3);
        if (base.empty()) base = "_";
        for (int n = 1;; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string name = base.substr(0, 8 - tail.size()) + tail + (ext.empty() ? "" : "." + ext);
            if (taken.insert(name).second) {
                en->dos = name;
                break;
            }
        }
    }
    return entries;
}

// One path component looked up in a host folder: its DOS name (or alias)
// first, then the host name itself, both regardless of letter case.
const Entry* find_entry(const std::vector<Entry>& entries, const std::string& name) {
    std::string u = upper(name);
    for (const Entry& en : entries)
        if (en.dos == u) return &en;
    for (const Entry& en : entries)
        if (equal_nocase(en.host, name)) return &en;
    return nullptr;
}

// A name a DOS program may create: no wildcards, separators or control
// characters, and not hidden on the host.
bool creatable_name(const std::string& name) {
    if (name.empty() || name.size() > 255 || name[0] == '.') return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127 || std::strchr("\"*?<>|:/\\", c)) return false;
    }
    return true;
}

struct DosPath {
    std::string root;                 // host folder of the drive
    std::vector<std::string> parts;   // components below the root, ".." applied
};

// Splits a DOS path into its drive's host folder and its components. The
// current directory of every drive is its root, so relative and absolute
// paths resolve alike; ".." at the root stays there.
bool parse_path(const char* path, DosPath* out) {
    if (!path) {
        errno = EINVAL;
        return false;
    }
    std::string p = path;
    DriveMap& map = drive_map();
    int drive = map.current;
    if (p.size() >= 2 && p[1] == ':') {
        char letter = upper(p[0]);
        if (letter < 'A' || letter > 'Z') {
            errno = ENOENT;
            return false;
        }
        drive = letter - 'A';
        p = p.substr(2);
    }
    if (map.roots[drive].empty()) {
        errno = ENOENT;
        return false;
    }
    out->root = map.roots[drive];
    out->parts.clear();
    std::string part;
    auto flush = [&] {
        if (part == "..") {
            if (!out->parts.empty()) out->parts.pop_back();
        } else if (!part.empty() && part != ".") {
            out->parts.push_back(part);
        }
        part.clear();
    };
    for (char c : p) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    return true;
}

bool is_dir(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Host folder of the first `count` components of a parsed path.
bool resolve_dir(const DosPath& dp, size_t count, std::string* host) {
    std::string folder = dp.root;
    if (!is_dir(folder)) {
        errno = ENOENT;
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        std::vector<Entry> entries = list_dir(folder);
        const Entry* en = find_entry(entries, dp.parts[i]);
        if (!en || !en->dir) {
            errno = ENOENT;
            return false;
        }
        folder += "/" + en->host;
    }
    *host = folder;
    return true;
}

// Host path of a DOS file path: an existing file, or (when `create`) a new
// name in an existing folder.
bool resolve_file(const char* path, bool create, std::string* host) {
    DosPath dp;
    if (!parse_path(path, &dp)) return false;
    if (dp.parts.empty()) {
        errno = EISDIR;
        return false;
    }
    std::string folder;
    if (!resolve_dir(dp, dp.parts.size() - 1, &folder)) return false;
    const std::string& leaf = dp.parts.back();
    std::vector<Entry> entries = list_dir(folder);
    if (const Entry* en = find_entry(entries, leaf)) {
        if (en->dir) {
            errno = EISDIR;
            return false;
        }
        *host = folder + "/" + en->host;
        return true;
    }
    if (!create || !creatable_name(leaf)) {
        errno = ENOENT;
        return false;
    }
    *host = folder + "/" + leaf;
    return true;
}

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

// ---- Text streams: CR LF in the file, LF in the program. ----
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
    for (size_t i = 0; i < n; ++i) {
        char b = raw[i];
        if (t.pending_cr) {
            t.pending_cr = false;
            if (b == '\n') {
                t.decoded.push_back('\n');
                continue;
            }
            t.decoded.push_back('\r');
        }
        if (b == 0x1A) {
            t.at_ctrl_z = true;
            return;
        }
        if (b == '\r')
            t.pending_cr = true;
        else
            t.decoded.push_back(b);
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
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] == '\n') out += '\r';
        out += buf[i];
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

std::FILE* open_text(const std::string& host, const OpenMode& m) {
    int flags = O_CLOEXEC;
    if (m.kind == 'r') flags |= m.update ? O_RDWR : O_RDONLY;
    if (m.kind == 'w') flags |= (m.update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    if (m.kind == 'a') flags |= (m.update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    int fd = ::open(host.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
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

// ---- Directory search ----

// A mask or a name as the two blank-padded fields of a DOS directory
// entry: 8 name characters and 3 extension characters. In a mask, '*'
// fills the rest of its field with '?', and what follows it in that field
// is ignored; a mask without a dot has a blank extension.
std::string fcb_fields(const std::string& s, bool is_mask) {
    // The name ends at the first dot.
    std::string out(11, ' ');
    size_t dot = s.find('.');
    std::string name = s.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto fill = [&](const std::string& part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (is_mask && part[i] == '*') {
                for (size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = upper(part[i]);
        }
    };
    fill(name, 0, 8);
    fill(ext, 8, 3);
    return out;
}

// '?' matches any character of a field, the padding blank included.
bool mask_matches(const std::string& mask_fields, const std::string& name_fields) {
    for (size_t i = 0; i < 11; ++i)
        if (mask_fields[i] != '?' && mask_fields[i] != name_fields[i]) return false;
    return true;
}

struct Match {
    std::string name;
    long long size;
    bool readonly;
};

// Finished searches, in a small ring: a handle names its slot and its
// serial number, so a handle whose slot was reused finds nothing.
struct Search {
    int serial = -1;
    std::vector<Match> matches;
};
constexpr int kSearchSlots = 32;
Search g_searches[kSearchSlots];
int g_next_serial = 0;

void fill_block(ffblk* blk, const Match& m) {
    std::snprintf(blk->ff_name, sizeof blk->ff_name, "%s", m.name.c_str());
    blk->ff_fsize = m.size > INT32_MAX ? INT32_MAX : i32(m.size);
    blk->ff_attrib = u8(FA_ARCH | (m.readonly ? FA_RDONLY : 0));
}

}  // namespace

std::FILE* fopen(const char* path, const char* mode) {
    OpenMode m;
    if (!parse_mode(mode, &m)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string host;
    if (!resolve_file(path, m.kind != 'r', &host)) return nullptr;
    if (!m.binary) return open_text(host, m);
    char hmode[4] = {m.kind, 'b', m.update ? '+' : '\0', '\0'};
    return std::fopen(host.c_str(), hmode);
}

int getdisk() { return drive_map().current; }

int findfirst(const char* mask, ffblk* blk, int /*attrib: only ordinary files are listed*/) {
    if (!mask || !blk) {
        errno = EINVAL;
        return -1;
    }
    std::string m = mask;
    size_t cut = m.find_last_of("\\/");
    if (cut == std::string::npos && m.size() >= 2 && m[1] == ':') cut = 1;
    std::string dir_part = cut == std::string::npos ? "" : m.substr(0, cut + 1);
    std::string pattern = cut == std::string::npos ? m : m.substr(cut + 1);
    DosPath dp;
    std::string folder;
    if (pattern.empty() || pattern == "." || pattern == ".." ||
        !parse_path(dir_part.empty() ? "." : dir_part.c_str(), &dp) ||
        !resolve_dir(dp, dp.parts.size(), &folder)) {
        errno = ENOENT;
        return -1;
    }
    std::string mf = fcb_fields(pattern, true);
    int serial = g_next_serial++;
    if (g_next_serial == INT_MAX) g_next_serial = 0;
    Search& s = g_searches[serial % kSearchSlots];
    s.serial = serial;
    s.matches.clear();
    for (const Entry& en : list_dir(folder))
        if (en.file && mask_matches(mf, fcb_fields(en.dos, false)))
            s.matches.push_back({en.dos, en.size, en.readonly});
    blk->ff_search = serial;
    blk->ff_index = 0;
    return findnext(blk);
}

int findnext(ffblk* blk) {
    if (!blk || blk->ff_search < 0) {
        errno = ENOENT;
        return -1;
    }
    Search& s = g_searches[blk->ff_search % kSearchSlots];
    if (s.serial != blk->ff_search || blk->ff_index < 0 ||
        size_t(blk->ff_index) >= s.matches.size()) {
        errno = ENOENT;
        return -1;
    }
    fill_block(blk, s.matches[size_t(blk->ff_index)]);
    blk->ff_index++;
    return 0;
}

}  // namespace dos

namespace platform::internal {

void dos_reset(const std::string (&drives)[26], char current_drive) {
    dos::DriveMap& map = dos::drive_map();
    for (int i = 0; i < 26; ++i) map.roots[i] = drives[i];
    char c = dos::upper(current_drive);
    map.current = (c >= 'A' && c <= 'Z') ? c - 'A' : 2;
}

}  // namespace platform::internal
