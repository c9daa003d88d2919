// The data folder: set, restored to the installed one, and opened by base name.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/datadir.h"
#include "support/files.h"

namespace {

std::string read_data_file(const char* name) {
    std::FILE* f = platform::open_data_file(name, "rb");
    if (!f) return "(none)";
    std::string bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(f);
    return bytes;
}

TEST(DataDir, SetRestoreAndOpen) {
    orv_test::TempDir dir("datadir");
    dir.write("accep.mat", "counts");
    platform::set_data_dir(dir.path.c_str());
    EXPECT_EQ(read_data_file("accep.mat"), "counts");
    EXPECT_EQ(read_data_file("missing.mat"), "(none)");
    EXPECT_EQ(read_data_file(""), "(none)");  // a name is needed, not the folder
    EXPECT_EQ(read_data_file(nullptr), "(none)");
    EXPECT_NE(dir.path.string(), platform::installed_data_dir());
    for (const char* restore : {static_cast<const char*>(nullptr), ""}) {
        platform::set_data_dir(dir.path.c_str());
        platform::set_data_dir(restore);
        EXPECT_NE(read_data_file("accep.mat"), "counts");  // the installed folder's again
    }
}

}  // namespace
