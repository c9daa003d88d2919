// Executables of the build run as child processes, with what they print.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orv_test {

namespace fs = std::filesystem;

struct Result {
    int status = -1;  // exit status, or 128 + signal
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `exe` with `args` in the folder `cwd`, with the extra environment
// `env` (every ORVELLACITE_ variable of the test's own environment removed).
Result run(const fs::path& exe, const std::vector<std::string>& args, const fs::path& cwd,
           const std::map<std::string, std::string>& env);

// The program, headless, on drive C = `drive_c` (also its working folder),
// with the key script `keys`, screenshots into `drive_c`/shots, and the
// command-line arguments `args`.
Result run_program(const fs::path& drive_c, const std::string& keys,
                   std::map<std::string, std::string> env = {}, const std::vector<std::string>& args = {});

// The batch tool with `args`, run in `cwd`.
Result run_batch(const std::vector<std::string>& args, const fs::path& cwd);

}  // namespace orv_test
