// Running the program and the batch tool as child processes on a prepared
// folder, and reading what they leave behind.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace apptest {

namespace fs = std::filesystem;

// A fresh temporary folder, removed with everything in it at the end.
struct TempDir {
    fs::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path operator/(const std::string& name) const { return path / name; }
};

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
// with the key script `keys` and screenshots into `drive_c`/shots.
Result run_program(const fs::path& drive_c, const std::string& keys,
                   std::map<std::string, std::string> env = {});

// The batch tool with `args`, run in `cwd`.
Result run_batch(const std::vector<std::string>& args, const fs::path& cwd);

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& bytes);

// A full-size hexamer dictionary (2 097 152 bytes) holding the hexamers of
// the long open reading frames of the example sequences, so that the
// analysis finds coding regions in them; the same bytes on every call.
void write_dictionary(const fs::path& path);
// The dictionary and the two test matrices into `dir`.
void install_data(const fs::path& dir);
// An example sequence file of the project (examples/NAME) copied into `dir`
// under `as` (the same name when empty).
void copy_example(const std::string& name, const fs::path& dir, const std::string& as = "");

// The lines of a screenshot's text (shots/NAME.txt).
std::vector<std::string> shot_lines(const fs::path& drive_c, const std::string& name);
// The first line of the shot that contains `text`, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& text);

// The colour of a pixel of shots/NAME.png as 0xRRGGBB; -1 when the file
// cannot be read or the pixel lies outside it.
long shot_pixel(const fs::path& drive_c, const std::string& name, int x, int y);

// The sections of a results file: each starts at a header line (one that
// begins with "\r\n********" or " *******") and runs to the next.
std::vector<std::string> sections(const std::string& results);

}  // namespace apptest
