#include "platform/datadir.h"

#include <string>

namespace platform {

namespace {

// One setting for every reader of the data files.
std::string data_folder = ORV_DATA_DIR;

}  // namespace

const char* installed_data_dir() {
    return ORV_DATA_DIR;
}

void set_data_dir(const char* host_dir) {
    data_folder = host_dir && *host_dir ? host_dir : ORV_DATA_DIR;
}

std::FILE* open_data_file(const char* name, const char* mode) {
    if (data_folder.empty() || !name || !*name) return nullptr;
    std::string path = data_folder + "/" + name;
    return std::fopen(path.c_str(), mode);
}

}  // namespace platform
