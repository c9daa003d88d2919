/*
 * Runs the built programs as child processes in temporary folders and reads back what they leave
 * behind. A folder is first filled by install_data and copy_example, then run_program or run_batch
 * starts the executable through run, which returns its status and captured output. Results files
 * and screenshots are examined afterwards, while the folder still exists. The dictionary is not
 * copied from a file but computed from the example sequences, once per test process.
 */
#include "app/harness.h"

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace apptest {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "orv-app-test.XXXXXX").string();
    // mkdtemp creates the folder and overwrites the X's in place, hence the writable buffer. With
    // no folder a test cannot go on, so failure aborts.
    if (!mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
}

TempDir::~TempDir() {
    // The error_code overload keeps remove_all from reporting a failure by an exception, which
    // must not leave a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
}

// Binary mode keeps the CR LF line ends that sections looks for. A file that cannot be opened
// reads as an empty string.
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

// Output goes to files rather than pipes, so a child that prints a lot cannot block on a full pipe
// while the parent waits for it. A status of 126 means the folder could not be entered, and 127
// that the program could not be started.
Result run(const fs::path& exe, const std::vector<std::string>& args, const fs::path& cwd,
           const std::map<std::string, std::string>& env) {
    TempDir io;
    fs::path out = io / "stdout", err = io / "stderr";
    std::vector<std::string> envs;
    for (char** e = environ; *e; e++) {
        // Drops the settings of whoever runs the tests; the prefix is 12 characters long. A child
        // sees just the ORVELLACITE_ variables passed in env.
        if (std::strncmp(*e, "ORVELLACITE_", 12) != 0) envs.push_back(*e);
    }
    for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    // Pointers are taken once envs is complete, since a later push_back could move the strings and
    // leave them dangling.
    for (std::string& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe_s = exe.string();
    argv.push_back(exe_s.data());
    std::vector<std::string> args_copy = args;
    for (std::string& a : args_copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fo, 1);
        dup2(fe, 2);
        // The executable is looked up after this change of folder, so a relative path to it would
        // be resolved from cwd.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(exe_s.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Result r;
    // A child ended by a signal is reported as the shell does it: signal 11 gives 139.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    // Must be read before the return, when io is destroyed and its folder removed.
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

Result run_program(const fs::path& drive_c, const std::string& keys,
                   std::map<std::string, std::string> env) {
    fs::create_directories(drive_c / "shots");
    // emplace does not replace an existing key, so a value the caller put in env wins over these
    // defaults.
    env.emplace("ORVELLACITE_DISPLAY", "headless");
    env.emplace("ORVELLACITE_KEYS", keys);
    env.emplace("ORVELLACITE_SHOTS", (drive_c / "shots").string());
    env.emplace("ORVELLACITE_DRIVE_C", drive_c.string());
    return run(fs::path(ORV_BIN_DIR) / "orvellacite", {}, drive_c, env);
}

Result run_batch(const std::vector<std::string>& args, const fs::path& cwd) {
    return run(fs::path(ORV_BIN_DIR) / "orvellacite-batch", args, cwd, {});
}

namespace {

// Group codes of the reduced amino-acid alphabet; 0 for a stop or no amino acid.
int group_code(char aa) {
    // The codes run from 0 to 15 and so fit four bits, which add_open_frames needs for packing
    // them.
    static const std::map<char, int> codes = {
        {'A', 1},  {'V', 2},  {'L', 3},  {'I', 4},  {'C', 5},  {'M', 6},  {'P', 7},
        {'F', 8},  {'Y', 8},  {'W', 9},  {'D', 10}, {'E', 10}, {'N', 11}, {'Q', 11},
        {'H', 12}, {'S', 13}, {'T', 13}, {'R', 14}, {'K', 14}, {'G', 15}};
    auto it = codes.find(aa);
    return it == codes.end() ? 0 : it->second;
}

// The standard genetic code; '_' for a stop, 0 for a codon with another letter.
char translate_codon(const char* c) {
    // Indexed by the codon as a base-4 number with A, C, G, T as 0 to 3: ATG is 0 * 16 + 3 * 4 + 2
    // = 14, which holds M.
    static const char* const table =
        "KNKNTTTTRSRSIIMIQHQHPPPPRRRRLLLLEDEDAAAAGGGGVVVV_Y_YSSSS_CWCLFLF";
    int index = 0;
    for (int k = 0; k < 3; k++) {
        const char* at = std::strchr("ACGT", c[k]);
        // strchr also finds the terminating zero of "ACGT", so a zero character needs its own
        // test.
        if (!at || !c[k]) return 0;
        index = index * 4 + static_cast<int>(at - "ACGT");
    }
    return table[index];
}

std::string reverse_complement(const std::string& s) {
    std::string rc(s.rbegin(), s.rend());
    // Other letters stay in place, so the length is kept and translate_codon still stops at them.
    for (char& c : rc) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : c == 'C' ? 'G' : c;
    return rc;
}

// The letters of a sequence file after its title line.
std::string example_letters(const std::string& name) {
    std::string file = read_file(fs::path(ORV_SOURCE_DIR) / "examples" / name);
    std::string seq;
    for (char c : file.substr(file.find('\n') + 1)) {
        if (c >= 'A' && c <= 'Z') seq += c;
    }
    return seq;
}

// Sets the bits of every hexamer of the open reading frames of at least
// 40 codons in the six frames of `seq`.
void add_open_frames(const std::string& seq, std::string* bits) {
    for (const std::string& strand : {seq, reverse_complement(seq)}) {
        for (size_t frame = 0; frame < 3; frame++) {
            std::string protein;
            for (size_t i = frame; i + 3 <= strand.size(); i += 3) {
                char aa = translate_codon(&strand[i]);
                // A frame closes at a stop, at an unreadable codon, or when no whole codon
                // follows. No start codon is asked for.
                bool ends = aa == 0 || aa == '_' || i + 6 > strand.size();
                if (!ends) protein += aa;
                if (!ends) continue;
                if (protein.size() >= 40) {
                    for (size_t k = 0; k + 6 <= protein.size(); k++) {
                        unsigned long n = 0;
                        // Six codes make a 24-bit number, the first one highest. AAAAAA gives
                        // 0x111111, which is 1118481: byte 139810, bit 1. The largest possible
                        // number falls in byte 2097151, the last one of the dictionary.
                        for (size_t m = 0; m < 6; m++) n = n << 4 | group_code(protein[k + m]);
                        (*bits)[n / 8] = static_cast<char>((*bits)[n / 8] | 1 << (n % 8));
                    }
                }
                protein.clear();
            }
        }
    }
}

}  // namespace

void write_dictionary(const fs::path& path) {
    std::string bits(2097152, '\0');
    for (const char* name : {"svf.seq", "ddah.seq", "ltbtnf.seq"}) add_open_frames(example_letters(name), &bits);
    write_file(path, bits);
}

void install_data(const fs::path& dir) {
    // Built on the first call and kept, because translating the examples in six frames for each
    // test would be wasted work.
    static const std::string dictionary = [] {
        TempDir t;
        write_dictionary(t / "d");
        return read_file(t / "d");
    }();
    write_file(dir / "PREP16_6.wrk", dictionary);
    fs::path data = fs::path(ORV_TEST_DIR) / "app" / "data";
    fs::copy_file(data / "accep.mat", dir / "accep.mat", fs::copy_options::overwrite_existing);
    fs::copy_file(data / "donor.mat", dir / "donor.mat", fs::copy_options::overwrite_existing);
}

void copy_example(const std::string& name, const fs::path& dir, const std::string& as) {
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / "examples" / name, dir / (as.empty() ? name : as),
                  fs::copy_options::overwrite_existing);
}

std::vector<std::string> shot_lines(const fs::path& drive_c, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(drive_c / "shots" / (name + ".txt")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int find_line(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); i++) {
        // Returns the zero-based row of the first match. Row 0 is a hit, so callers must test for
        // >= 0.
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

// The colour comes back as 0xRRGGBB, so pure red is 16711680. -1 lies outside that range and marks
// an unreadable image or a point beyond its edges.
long shot_pixel(const fs::path& drive_c, const std::string& name, int x, int y) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::string path = (drive_c / "shots" / (name + ".png")).string();
    if (!png_image_begin_read_from_file(&image, path.c_str())) return -1;
    // Set between the two read calls so that libpng converts any image to three bytes a pixel, as
    // the offset below assumes.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
    if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) return -1;
    const unsigned char* p = &rgb[(size_t(y) * image.width + x) * 3];
    return long(p[0]) << 16 | long(p[1]) << 8 | p[2];
}

// Cuts the text where a heading starts, each piece running up to the next heading or the end. Text
// before the first heading is dropped.
std::vector<std::string> sections(const std::string& results) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < results.size(); i++) {
        bool direct = results.compare(i, 10, "\r\n********") == 0;
        // Accepted only at the start of a line, so that asterisks after a space further along a
        // line do not split a section.
        bool inverted = (i == 0 || results[i - 1] == '\n') && results.compare(i, 8, " *******") == 0;
        if (direct || inverted) starts.push_back(i);
    }
    std::vector<std::string> out;
    for (size_t k = 0; k < starts.size(); k++) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] : results.size();
        out.push_back(results.substr(starts[k], end - starts[k]));
    }
    return out;
}

}  // namespace apptest
