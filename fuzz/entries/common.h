// Shared by the fuzz entry functions: a scratch folder that is drive C of
// the stand-in, files written from the fuzzer's bytes, and the check that
// turns a broken promise into a crash the fuzzer keeps.
#pragma once
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "types.h"

namespace fuzz {

// A fatal path of the code under test, turned into an exception by the
// exit hooks, so that one input ends its run instead of the process.
struct FatalExit {
    std::string reason;
};

// The scratch folder, created once per process and removed at its end.
inline const std::string& scratch_dir() {
    // Never destroyed: the exit handler that removes the folder needs it.
    static const std::string* dir = [] {
        char tmpl[] = "/tmp/orv-fuzz-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("mkdtemp");
            std::abort();
        }
        auto* made = new std::string(tmpl);
        std::atexit([] {
            std::string cmd = "rm -rf '" + scratch_dir() + "'";
            if (std::system(cmd.c_str()) != 0) {}
        });
        return made;
    }();
    return *dir;
}

// Which drive layout the stand-in has: 0 none yet (or changed by someone
// else), 1 the scratch folder as drive C, 2 the layout of the path target.
inline int active_layout = 0;

inline void init_platform() {
    active_layout = 1;
    platform::Settings settings;
    settings.display = "headless";
    settings.mouse = "none";
    settings.shots = scratch_dir();
    settings.drives['C' - 'A'] = scratch_dir();
    platform::init(settings);
}

// Entry functions start here, so that they also run after a test changed
// the stand-in's drives.
inline void use_scratch_platform() {
    if (active_layout != 1) init_platform();
}

inline std::string host_path(std::string_view name) {
    return scratch_dir() + "/" + std::string(name);
}

inline void write_file(std::string_view name, const u8* data, std::size_t size) {
    std::FILE* f = std::fopen(host_path(name).c_str(), "wb");
    if (!f) {
        std::perror(host_path(name).c_str());
        std::abort();
    }
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

inline std::vector<u8> read_file(std::string_view name) {
    std::vector<u8> bytes;
    std::FILE* f = std::fopen(host_path(name).c_str(), "rb");
    if (!f) return bytes;
    u8 buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);
    return bytes;
}

inline void remove_file(std::string_view name) { std::remove(host_path(name).c_str()); }

// Set by the replaying tests: turns a broken promise into their own
// failure (it must not return) instead of the crash the fuzzer keeps.
inline void (*on_broken)(const char* what, const char* file, int line) = nullptr;

// A promise of the code under test did not hold: report it and crash.
[[noreturn]] inline void broken(const char* what, const char* file, int line) {
    if (on_broken) on_broken(what, file, line);
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
    std::abort();
}

// Reads little-endian values from the front of the input.
struct Reader {
    const u8* data;
    std::size_t size;

    u8 byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    u16 u16le() { return static_cast<u16>(byte() | byte() << 8); }
    i32 i32le() {
        u32 v = byte();
        v |= u32(byte()) << 8;
        v |= u32(byte()) << 16;
        v |= u32(byte()) << 24;
        return static_cast<i32>(v);
    }
};

}  // namespace fuzz

#define FUZZ_CHECK(cond) \
    do {                 \
        if (!(cond)) ::fuzz::broken(#cond, __FILE__, __LINE__); \
    } while (0)

// The two libFuzzer entry points of a target over one entry function.
#define ORV_FUZZ_TARGET(entry)                                                      \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                            \
        ::fuzz::scratch_dir();                                                      \
        return 0;                                                                   \
    }                                                                               \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        return entry(data, size);                                                   \
    }
