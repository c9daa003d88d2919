/*
 * Gives tests a folder of their own and moves whole files as bytes. The folder's write and read
 * pass through the free functions below, which open files in binary mode so that CR LF line ends
 * are kept.
 */
#include "support/files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orv_test {

TempDir::TempDir(const std::string& tag) {
    std::string tmpl = (fs::temp_directory_path() / ("orv-" + tag + ".XXXXXX")).string();
    // mkdtemp writes the chosen letters over the X's, so it needs a buffer of our own.
    if (!mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    fs::path file = path / name;
    fs::create_directories(file.parent_path());
    write_file(file, bytes);
}

std::string TempDir::read(const std::string& name) const {
    return read_file(path / name);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace orv_test
