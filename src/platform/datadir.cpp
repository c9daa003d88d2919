/*
 * Finds the folder of the data files and opens files in it by name. The installed folder is worked
 * out on first use and kept; the folder in use starts as a copy of it, and set_data_dir changes
 * that copy alone, so the installed one can be restored.
 */
#include "platform/datadir.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string find_installed_data_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // An executable at /opt/x/bin/prog looks in /opt/x/share/orvellacite.
        const fs::path beside = exe.parent_path().parent_path() / "share" / "orvellacite";
        if (fs::is_directory(beside, ec)) return beside.string();
    }
    return ORV_DATA_DIR;
}

// Looked up once; the executable does not move while it runs.
const std::string& installed_folder() {
    static const std::string folder = find_installed_data_dir();
    return folder;
}

// One setting for every reader of the data files.
std::string& data_folder() {
    static std::string folder = installed_folder();
    return folder;
}

}  // namespace

const char* installed_data_dir() {
    return installed_folder().c_str();
}

void set_data_dir(const char* host_dir) {
    data_folder() = host_dir && *host_dir ? host_dir : installed_folder();
}

const char* data_dir() {
    // The pointer may go stale once set_data_dir assigns another folder.
    return data_folder().c_str();
}

std::FILE* open_data_file(const char* name, const char* mode) {
    if (data_folder().empty() || !name || !*name) return nullptr;
    std::string path = data_folder() + "/" + name;
    return std::fopen(path.c_str(), mode);
}

}  // namespace platform
