// Runs a tool executable of the build and captures what it prints.
#pragma once
#include <string>
#include <vector>

#include "support/files.h"
#include "support/process.h"

namespace tools_test {

using orv_test::read_file;
using orv_test::TempDir;
using orv_test::write_file;

struct ToolRun {
    int status = -1;     // exit status, or 128 + signal
    std::string output;  // standard output, then standard error
};

// build/bin/TOOL with `args`, run in the test's own folder.
inline ToolRun run_tool(const std::string& tool, const std::vector<std::string>& args) {
    orv_test::Result r = orv_test::run(orv_test::fs::path(ORV_BIN_DIR) / tool, args, orv_test::fs::current_path(), {});
    return {r.status, r.out + r.err};
}

}  // namespace tools_test
