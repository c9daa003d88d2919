// DOS paths over host folders: the drive map, DOS path syntax, names
// without letter case, and 8.3 names with NAME~N.EXT aliases for host
// names that do not fit.
#include "platform/dos_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "platform/dos.h"
#include "platform/internal.h"

namespace dos::paths {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

namespace {

struct DriveMap {
    std::string roots[26];
    int current = 2;
    std::map<std::string, MappedFile> files;  // by mapped_key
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

std::string upper_all(const std::string& s) {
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
    return upper_all(host);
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

// One path component looked up in a host folder: its DOS name (or alias)
// first, then the host name itself, both regardless of letter case.
const Entry* find_entry(const std::vector<Entry>& entries, const std::string& name) {
    std::string u = upper_all(name);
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

// A mapped path as it is looked up: upper case, backslashes.
std::string mapped_key(const char* path) {
    std::string key = path;
    for (char& c : key) c = c == '/' ? '\\' : upper(c);
    return key;
}

bool is_dir(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entries of a host folder without details: listed anew without
// `listings`, else listed once into it.
const std::vector<Entry>& listing(const std::string& folder, Listings* listings, std::vector<Entry>* own) {
    if (!listings) return *own = list_dir(folder, false);
    auto it = listings->find(folder);
    if (it == listings->end()) it = listings->emplace(folder, list_dir(folder, false)).first;
    return it->second;
}

}  // namespace

// The visible entries of a host folder in sorted host-name order, each with
// its DOS name. Dot files count as hidden and are left out. Host names that
// do not fit 8.3, or whose upper-case form an earlier name already took,
// get aliases ~1, ~2 ... in that same order.
std::vector<Entry> list_dir(const std::string& folder, bool details) {
    std::vector<Entry> entries;
    DIR* d = opendir(folder.c_str());
    if (!d) return entries;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        Entry en;
        en.host = e->d_name;
        if (!details && (e->d_type == DT_REG || e->d_type == DT_DIR)) {
            // Neither a link nor of unknown type: its status is its type.
            en.dir = e->d_type == DT_DIR;
            en.file = e->d_type == DT_REG;
            entries.push_back(en);
            continue;
        }
        std::string full = folder + "/" + en.host;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) continue;
        en.dir = S_ISDIR(st.st_mode);
        en.file = S_ISREG(st.st_mode);
        en.size = st.st_size;
        en.readonly = details && en.file && access(full.c_str(), W_OK) != 0;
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

bool resolve_dir(const DosPath& dp, size_t count, std::string* host, Listings* listings) {
    std::string folder = dp.root;
    // A folder listed before is one.
    if (!(listings && listings->count(folder)) && !is_dir(folder)) {
        errno = ENOENT;
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        std::vector<Entry> own;
        const Entry* en = find_entry(listing(folder, listings, &own), dp.parts[i]);
        if (!en || !en->dir) {
            errno = ENOENT;
            return false;
        }
        folder += "/" + en->host;
    }
    *host = folder;
    return true;
}

bool resolve_file(const char* path, bool create, std::string* host, Listings* listings) {
    DosPath dp;
    if (!parse_path(path, &dp)) return false;
    if (dp.parts.empty()) {
        errno = EISDIR;
        return false;
    }
    std::string folder;
    if (!resolve_dir(dp, dp.parts.size() - 1, &folder, listings)) return false;
    const std::string& leaf = dp.parts.back();
    std::vector<Entry> own;
    if (const Entry* en = find_entry(listing(folder, listings, &own), leaf)) {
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

const MappedFile* mapped_file(const char* path) {
    const auto& files = drive_map().files;
    if (!path || files.empty()) return nullptr;
    auto it = files.find(mapped_key(path));
    return it == files.end() ? nullptr : &it->second;
}

}  // namespace dos::paths

int dos::getdisk() { return paths::drive_map().current; }

void dos::map_file(const char* path, const std::string& host) {
    paths::drive_map().files[paths::mapped_key(path)] = {host, nullptr};
}

void dos::hold_file(const char* path, std::string held) {
    paths::drive_map().files[paths::mapped_key(path)] = {"", std::make_shared<const std::string>(std::move(held))};
}

void dos::unmap_file(const char* path) { paths::drive_map().files.erase(paths::mapped_key(path)); }

void dos::pin_file(const char* path) { pin_files({path}); }

void dos::pin_files(std::initializer_list<const char*> paths) {
    paths::Listings listings;
    for (const char* path : paths) {
        std::string host;
        if (paths::resolve_file(path, false, &host, &listings)) map_file(path, host);
    }
}

namespace platform::internal {

void dos_reset(const std::string (&drives)[26], char current_drive) {
    dos::paths::DriveMap& map = dos::paths::drive_map();
    for (int i = 0; i < 26; ++i) map.roots[i] = drives[i];
    char c = dos::paths::upper(current_drive);
    map.current = (c >= 'A' && c <= 'Z') ? c - 'A' : 2;
    map.files.clear();
}

}  // namespace platform::internal
