// DOS path resolution over paths and masks made of the fuzzer's bytes: a
// path opens only files inside the folder of its drive, and creating or
// writing never touches anything outside the drive folders.
#pragma once
#include <filesystem>
#include <map>

#include "common.h"
#include "platform/dos.h"

namespace fuzz {

namespace fs = std::filesystem;

// Drive C and D inside the folder "dos" of the scratch folder, with a file
// beside them that no DOS path may reach.
inline const std::map<std::string, std::string>& dos_layout() {
    static const std::map<std::string, std::string> files = {
        {"OUTSIDE.TXT", "outside"},       {"c/INSIDE.TXT", "inside c"},
        {"c/SUB/DEEP.TXT", "inside sub"}, {"c/LongFileName.text", "inside long"},
        {"c/lower.seq", "inside lower"},  {"d/X.DAT", "inside d"},
    };
    return files;
}

inline std::string dos_root() { return scratch_dir() + "/dos"; }

inline void restore_dos_layout() {
    std::error_code ec;
    fs::remove_all(dos_root(), ec);
    for (const auto& [name, content] : dos_layout()) {
        fs::create_directories(fs::path(dos_root() + "/" + name).parent_path());
        std::FILE* f = std::fopen((dos_root() + "/" + name).c_str(), "wb");
        FUZZ_CHECK(f != nullptr);
        std::fputs(content.c_str(), f);
        std::fclose(f);
    }
}

inline void init_dos_platform() {
    platform::Settings settings;
    settings.display = "headless";
    settings.mouse = "none";
    settings.shots = scratch_dir();
    settings.drives['C' - 'A'] = dos_root() + "/c";
    settings.drives['D' - 'A'] = dos_root() + "/d";
    platform::init(settings);
}

// Everything outside the two drive folders is as it was made.
inline bool outside_untouched() {
    for (const auto& entry : fs::directory_iterator(dos_root())) {
        const std::string name = entry.path().filename().string();
        if (name == "c" || name == "d") continue;
        if (name != "OUTSIDE.TXT") return false;
    }
    std::FILE* f = std::fopen((dos_root() + "/OUTSIDE.TXT").c_str(), "rb");
    if (!f) return false;
    char buf[32] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return std::string(buf, n) == "outside";
}

inline bool dos_name(const char* name) {
    const std::size_t n = strnlen(name, 13);
    if (n == 0 || n > 12) return false;
    const char* dot = std::strchr(name, '.');
    const std::size_t base = dot ? std::size_t(dot - name) : n;
    if (base == 0 || base > 8 || (dot && (n - base - 1 > 3 || std::strchr(dot + 1, '.')))) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (name[i] >= 'a' && name[i] <= 'z') return false;
    return true;
}

inline int fuzz_dospath(const u8* data, std::size_t size) {
    if (active_layout != 2) {
        restore_dos_layout();
        init_dos_platform();
        active_layout = 2;
    }
    Reader in{data, size};
    static const char* const modes[] = {"r", "rb", "w", "wb", "a", "ab", "r+", "r+b", "w+b", "a+", "rt", "x"};
    const u8 op = in.byte();
    const std::string path(reinterpret_cast<const char*>(in.data), strnlen(reinterpret_cast<const char*>(in.data), in.size));
    bool wrote = false;
    if (op & 0x80) {
        dos::ffblk blk{};
        int found = dos::findfirst(path.c_str(), &blk, dos::FA_NORMAL);
        for (int k = 0; found == 0; ++k) {
            FUZZ_CHECK(k < 100);  // the layout holds a handful of files
            FUZZ_CHECK(dos_name(blk.ff_name));
            found = dos::findnext(&blk);
        }
    } else if (std::FILE* f = dos::fopen(path.c_str(), modes[op % 12])) {
        char buf[64] = {};
        const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        FUZZ_CHECK(std::string(buf, n) != "outside");
        std::clearerr(f);
        wrote = std::fputs("written", f) >= 0;
        std::fclose(f);
    }
    FUZZ_CHECK(outside_untouched());
    if (wrote || (op & 0x7F) % 12 >= 2) restore_dos_layout();
    return 0;
}

}  // namespace fuzz
