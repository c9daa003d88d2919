// The DOS directory search: findfirst and findnext over the ordinary files
// of a folder, matched by mask as DOS matches 8.3 names.
#include "platform/dos.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_paths.h"

namespace dos {
namespace {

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
            out[at + i] = paths::upper(part[i]);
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
    paths::DosPath dp;
    std::string folder;
    if (pattern.empty() || pattern == "." || pattern == ".." ||
        !paths::parse_path(dir_part.empty() ? "." : dir_part.c_str(), &dp) ||
        !paths::resolve_dir(dp, dp.parts.size(), &folder)) {
        errno = ENOENT;
        return -1;
    }
    std::string mf = fcb_fields(pattern, true);
    int serial = g_next_serial++;
    if (g_next_serial == INT_MAX) g_next_serial = 0;
    Search& s = g_searches[serial % kSearchSlots];
    s.serial = serial;
    s.matches.clear();
    for (const paths::Entry& en : paths::list_dir(folder))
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
