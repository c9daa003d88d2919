// Files of the tests: fresh temporary folders, and whole files read and
// written as bytes.
#pragma once
#include <filesystem>
#include <string>

namespace orv_test {

namespace fs = std::filesystem;

// A fresh temporary folder, removed with everything in it at the end. The
// tag goes into its name, so that a folder left by a crash tells its test.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& tag = "test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path operator/(const std::string& name) const { return path / name; }
    // A file inside the folder; writing creates its parent folders.
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
};

// The bytes of a file; empty when it cannot be read.
std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& bytes);

}  // namespace orv_test
