#include "batch/batch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "analysis/workspace.h"
#include "batch/field.h"
#include "app/startup.h"
#include "platform/datadir.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "splice/matrix.h"

namespace fs = std::filesystem;

namespace app {

namespace {

constexpr const char* PROG = "orvellacite-batch";
// The work folder (results parts, and a link to the file being analysed) is
// this DOS drive, so that any host file reads through the DOS layer under a
// plain 8.3 name.
constexpr char WORK_DRIVE = 'Z';

// One line on standard error, after the tool's name.
__attribute__((format(printf, 1, 2))) void fail_line(const char* fmt, ...) {
    std::fprintf(stderr, "%s: ", PROG);
    va_list args;
    va_start(args, fmt);
    std::vfprintf(stderr, fmt, args);
    va_end(args);
    std::fputc('\n', stderr);
}

bool parse_jobs(const std::string& text, int* jobs) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < 1 || v > 1024) return false;
    *jobs = static_cast<int>(v);
    return true;
}

// One input: the host file and the name the headers show (its base name).
using Input = FieldFile;

// The folder of worker k inside the work folder, on the host and on drive Z.
std::string worker_dir(int k) { return "W" + std::to_string(k); }

void matrix_fatal(const char* file, const char* reason) {
    std::fprintf(stderr, "%s: matrix file %s: %s\n", PROG, file, reason);
}

// Every pass callback the options ask for, in the order they run. A
// screenshot that cannot be written sets *failed; the worker stops after
// that file and cleans up as on any other error.
std::vector<PassCallback> pass_callbacks(const BatchOptions& opt, bool* failed) {
    std::vector<PassCallback> callbacks;
    if (!opt.png_dir.empty()) {
        std::string dir = opt.png_dir;
        callbacks.push_back([dir, failed](const PassInfo& pass) {
            const char* strand = pass.strand == Strand::direct ? "direct" : "inverted";
            std::string path = (fs::path(dir) / (std::string(pass.name) + "." + strand + ".png")).string();
            if (!*failed && !platform::write_png(path)) {
                fail_line("cannot write %s", path.c_str());
                *failed = true;
            }
        });
    }
    if (field_wanted(opt)) callbacks.push_back(field_worker_pass);
    return callbacks;
}

void set_up_platform(const BatchOptions& opt, const fs::path& work) {
    platform::Settings settings = platform::settings_from_env();
    settings.display = "headless";
    settings.keys.clear();
    settings.mouse = "none";
    if (!opt.data_dir.empty()) {
        settings.drives['C' - 'A'] = opt.data_dir;
        settings.current_drive = 'C';
    }
    settings.drives[WORK_DRIVE - 'A'] = work.string();
    platform::init(settings);
    platform::set_data_dir(opt.data_dir.c_str());
}

std::FILE* open_batch_dictionary(const BatchOptions& opt) {
    return opt.data_dir.empty() ? open_dictionary() : open_data_folder_dictionary();
}

// The dictionary opens and reads; both matrices load (an unusable one ends
// the program with status 1 through the splice loader, after our message).
int check_data_files(const BatchOptions& opt) {
    std::FILE* dict = open_batch_dictionary(opt);
    if (!dict) {
        if (opt.data_dir.empty()) {
            fail_line("no hexamer dictionary PREP16_6.wrk in the current folder nor in %s",
                      platform::installed_data_dir());
        } else {
            fail_line("no hexamer dictionary PREP16_6.wrk in %s", opt.data_dir.c_str());
        }
        return BATCH_DATA_ERROR;
    }
    char byte;
    bool unreadable = std::fread(&byte, 1, 1, dict) == 0 && std::ferror(dict);
    std::fclose(dict);
    if (unreadable) {
        fail_line("hexamer dictionary PREP16_6.wrk cannot be read");
        return BATCH_DATA_ERROR;
    }
    spl_fatal_hook = matrix_fatal;
    char window[SPL_MAX_LENGTH + 1];
    std::memset(window, 'A', SPL_MAX_LENGTH);
    window[SPL_MAX_LENGTH] = 0;
    wesisk1(window, "accep.mat");
    wesisk1(window, "donor.mat");
    return BATCH_OK;
}

int check_inputs(const BatchOptions& opt, std::vector<Input>* inputs) {
    for (const std::string& file : opt.files) {
        std::error_code ec;
        if (fs::is_directory(file, ec)) {
            fail_line("cannot read %s: it is a folder", file.c_str());
            return BATCH_USAGE_ERROR;
        }
        std::FILE* f = std::fopen(file.c_str(), "r");
        if (!f) {
            fail_line("cannot read %s: %s", file.c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        std::fclose(f);
        inputs->push_back({fs::absolute(file), fs::path(file).filename().string()});
    }
    return BATCH_OK;
}

// Analyses inputs [first, last) as worker k: its results part is PART.RES
// in its folder, and the file being analysed is linked there as IN.SEQ.
int run_share(const std::vector<Input>& inputs, size_t first, size_t last, int k,
              const fs::path& work, const BatchOptions& opt) {
    fs::path host_dir = work / worker_dir(k);
    std::string dos_dir = std::string(1, WORK_DRIVE) + ":\\" + worker_dir(k) + "\\";
    std::string dos_in = dos_dir + "IN.SEQ";
    std::error_code ec;
    fs::create_directory(host_dir, ec);
    FRR = open_batch_dictionary(opt);
    if (!FRR) {
        fail_line("no hexamer dictionary PREP16_6.wrk");
        return BATCH_DATA_ERROR;
    }
    FWRITE = dos::fopen((dos_dir + "PART.RES").c_str(), "w");
    if (!FWRITE) {
        fail_line("cannot create a results part in %s: %s", host_dir.c_str(), std::strerror(errno));
        return BATCH_USAGE_ERROR;
    }
    if (field_wanted(opt) && !field_worker_begin(opt, host_dir)) {
        fail_line("cannot create the output parts in %s", host_dir.c_str());
        return BATCH_USAGE_ERROR;
    }
    bool shot_failed = false;
    std::vector<PassCallback> callbacks = pass_callbacks(opt, &shot_failed);
    UserRunHooks hooks;
    hooks.after_pass = [&callbacks](const PassInfo& pass) {
        for (const PassCallback& cb : callbacks) cb(pass);
    };
    hooks.direct_only = opt.direct_only;
    int status = BATCH_OK;
    for (size_t i = first; i < last && status == BATCH_OK; i++) {
        field_worker_file(i);
        fs::remove(host_dir / "IN.SEQ", ec);
        fs::create_symlink(inputs[i].host, host_dir / "IN.SEQ", ec);
        if (ec || !run_user_sequence(dos_in.c_str(), inputs[i].name.c_str(), hooks)) {
            fail_line("cannot read %s", inputs[i].host.c_str());
            status = BATCH_USAGE_ERROR;
        }
        if (shot_failed) status = BATCH_USAGE_ERROR;
        close_okno();
    }
    std::fclose(FRR);
    FRR = nullptr;
    if (std::fclose(FWRITE) != 0 && status == BATCH_OK) {
        fail_line("cannot write a results part in %s: %s", host_dir.c_str(), std::strerror(errno));
        status = BATCH_USAGE_ERROR;
    }
    FWRITE = nullptr;
    if (field_wanted(opt) && !field_worker_end() && status == BATCH_OK) {
        fail_line("cannot write the output parts in %s", host_dir.c_str());
        status = BATCH_USAGE_ERROR;
    }
    return status;
}

bool append_file(std::FILE* out, const fs::path& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    char buf[1 << 16];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
        if (std::fwrite(buf, 1, n, out) != n) ok = false;
    }
    std::fclose(in);
    return ok;
}

// Status of a finished worker process.
int worker_status(int wstatus) {
    if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
    fail_line("a worker process ended abnormally");
    return BATCH_DATA_ERROR;
}

// Runs the workers: one in this process, or `jobs` processes each with a
// contiguous share of the files. Returns the first failing status.
int run_workers(const std::vector<Input>& inputs, const BatchOptions& opt, int jobs,
                const fs::path& work) {
    if (jobs <= 1) return run_share(inputs, 0, inputs.size(), 0, work, opt);
    std::vector<pid_t> workers;
    size_t n = inputs.size();
    int status = BATCH_OK;
    for (int k = 0; k < jobs; k++) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            int s = run_share(inputs, k * n / jobs, (k + 1) * n / jobs, k, work, opt);
            std::fflush(nullptr);
            _exit(s);
        }
        if (pid < 0) {
            fail_line("cannot start a worker process: %s", std::strerror(errno));
            status = BATCH_DATA_ERROR;
            break;
        }
        workers.push_back(pid);
    }
    for (pid_t pid : workers) {
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        int s = worker_status(wstatus);
        if (status == BATCH_OK) status = s;
    }
    return status;
}

// The results parts joined in input order into the results file.
int join_parts(std::FILE* out, const BatchOptions& opt, int jobs, const fs::path& work) {
    for (int k = 0; k < std::max(jobs, 1); k++) {
        if (!append_file(out, work / worker_dir(k) / "PART.RES")) {
            fail_line("cannot write %s", opt.out.c_str());
            return BATCH_USAGE_ERROR;
        }
    }
    return BATCH_OK;
}

// The work folder, removed again when the run ends.
struct WorkFolder {
    fs::path path;
    ~WorkFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// Whether two host paths name one file: the same file when both exist,
// else the same path once made absolute and tidied.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    auto tidy = [&ec](const fs::path& p) {
        fs::path absolute = fs::absolute(p, ec);
        return ec ? fs::path() : fs::weakly_canonical(absolute, ec);
    };
    const fs::path ta = tidy(a);
    if (ec) return false;
    const fs::path tb = tidy(b);
    return !ec && ta == tb;
}

// No output file may be an input, a data file or another output: writing
// it would lose the sequence, the data or the other output.
int check_outputs(const BatchOptions& opt) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--out", &opt.out}, {"--gff3", &opt.gff3}, {"--proteins", &opt.proteins},
        {"--overview", &opt.overview}};
    std::vector<std::string> input_files = opt.files;
    if (!opt.entries.empty()) input_files.push_back(opt.entries);
    // The data files, wherever the run may take them from.
    for (const fs::path& dir : {fs::path(opt.data_dir.empty() ? "." : opt.data_dir), fs::path(platform::installed_data_dir())}) {
        for (const char* name : {"PREP16_6.wrk", "accep.mat", "donor.mat"}) {
            if (fs::exists(dir / name)) input_files.push_back((dir / name).string());
        }
    }
    for (std::size_t k = 0; k < std::size(outputs); k++) {
        const auto& [option, path] = outputs[k];
        if (path->empty()) continue;
        for (const std::string& file : input_files) {
            if (same_file(*path, file)) {
                fail_line("%s %s is the input %s", option, path->c_str(), file.c_str());
                return BATCH_USAGE_ERROR;
            }
        }
        for (std::size_t j = 0; j < k; j++) {
            const auto& [other_option, other_path] = outputs[j];
            if (!other_path->empty() && same_file(*path, *other_path)) {
                fail_line("%s %s is also %s", option, path->c_str(), other_option);
                return BATCH_USAGE_ERROR;
            }
        }
    }
    return BATCH_OK;
}

}  // namespace

BatchOptions default_batch_options() {
    BatchOptions opt;
    opt.out = "EXONS.RES";
    opt.direct_only = false;
    opt.jobs = 1;
    return opt;
}

const char* batch_usage() {
    return "usage: orvellacite-batch [options] FILE...\n"
           "Analyses each sequence file as the program's user-sequence run does (the direct\n"
           "strand, then the inverted strand) and writes the results file.\n"
           "\n"
           "  --out FILE     results file (default EXONS.RES)\n"
           "  --data DIR     folder holding PREP16_6.wrk, accep.mat and donor.mat (default:\n"
           "                 found as the program finds them, then the installed data folder)\n"
           "  --png DIR      write the analysis screen after each pass as\n"
           "                 DIR/NAME.direct.png and DIR/NAME.inverted.png\n"
           "  --direct-only  analyse the direct strand only\n"
           "  --gff3 FILE    write the big regions and the genes as GFF3\n"
           "  --proteins FILE  write the genes' and regions' translations as FASTA\n"
           "  --records      analyse every record of FASTA, GenBank and EMBL files on its own,\n"
           "                 named by its identifier\n"
           "  --tile LEN,OVERLAP  cut longer records into windows of LEN letters (at most\n"
           "                 9998) overlapping by OVERLAP\n"
           "  --compare      score each record's direct-strand gene against its direct-strand\n"
           "                 CDS features; prints the table (implies --records)\n"
           "  --bank DIR --entries FILE.nom  analyse the listed entries of the bank folder\n"
           "                 DIR (GENBANK) as records, named entryN, with their CDS\n"
           "  --overview FILE  draw every record's direct-strand gene beside its CDS as SVG\n"
           "                 (implies --records)\n"
           "  --jobs N       analyse with N processes (default 1)\n"
           "  --help         show this text\n"
           "  --version      show the version\n"
           "\n"
           "Exit status: 0 success, 1 missing or unusable data file, 2 bad arguments or an\n"
           "unreadable input.\n";
}

const char* batch_version() {
    return "orvellacite-batch 0.1.0 (Orvellacite K-tuple DNA Block Marker v2.0)\n";
}

ParseResult parse_batch_args(int argc, char** argv, BatchOptions* opt, std::string* error) {
    *opt = default_batch_options();
    bool options_end = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            opt->files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        std::string value;
        bool has_value = false;
        size_t eq = arg.find('=');
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        if (arg == "--help" || arg == "--version" || arg == "--direct-only" || arg == "--records" ||
            arg == "--compare") {
            if (has_value) {
                *error = arg + " takes no value";
                return ParseResult::error;
            }
            if (arg == "--help") return ParseResult::help;
            if (arg == "--version") return ParseResult::version;
            if (arg == "--records") opt->records = true;
            if (arg == "--compare") opt->compare = true;
            if (arg == "--direct-only") opt->direct_only = true;
            continue;
        }
        if (arg != "--out" && arg != "--data" && arg != "--png" && arg != "--jobs" &&
            arg != "--gff3" && arg != "--proteins" && arg != "--tile" && arg != "--bank" &&
            arg != "--entries" && arg != "--overview") {
            *error = "unknown option " + arg;
            return ParseResult::error;
        }
        if (!has_value) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return ParseResult::error;
            }
            value = argv[++i];
        }
        if (value.empty()) {
            *error = arg + " needs a value";
            return ParseResult::error;
        }
        if (arg == "--out") opt->out = value;
        if (arg == "--data") opt->data_dir = value;
        if (arg == "--png") opt->png_dir = value;
        if (arg == "--gff3") opt->gff3 = value;
        if (arg == "--bank") opt->bank = value;
        if (arg == "--overview") opt->overview = value;
        if (arg == "--entries") opt->entries = value;
        if (arg == "--proteins") opt->proteins = value;
        if (arg == "--tile" && !parse_tile(value, &opt->tile_length, &opt->tile_overlap)) {
            *error = "--tile needs LENGTH,OVERLAP with 100 <= LENGTH <= 9998 and OVERLAP < LENGTH";
            return ParseResult::error;
        }
        if (arg == "--jobs" && !parse_jobs(value, &opt->jobs)) {
            *error = "--jobs needs a whole number from 1 to 1024, not " + value;
            return ParseResult::error;
        }
    }
    if (opt->entries.empty() != opt->bank.empty()) {
        *error = "--bank and --entries go together";
        return ParseResult::error;
    }
    if (opt->files.empty() && opt->entries.empty()) {
        *error = "no sequence files given";
        return ParseResult::error;
    }
    return ParseResult::run;
}

int run_batch(const BatchOptions& opt) {
    if (!opt.data_dir.empty() && !fs::is_directory(opt.data_dir)) {
        fail_line("--data %s is not a folder", opt.data_dir.c_str());
        return BATCH_DATA_ERROR;
    }
    if (!opt.png_dir.empty()) {
        std::error_code ec;
        fs::create_directories(opt.png_dir, ec);
        if (!fs::is_directory(opt.png_dir)) {
            fail_line("cannot make the folder %s", opt.png_dir.c_str());
            return BATCH_USAGE_ERROR;
        }
    }
    // The checks may end the program (an unusable matrix), so they come
    // before the work folder exists.
    set_up_platform(opt, "");
    if (int status = check_data_files(opt)) return status;
    std::vector<Input> inputs;
    if (int status = check_inputs(opt, &inputs)) return status;
    if (int status = check_outputs(opt)) return status;
    std::string tmpl = (fs::temp_directory_path() / "orvellacite-batch.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        fail_line("cannot make a work folder %s: %s", tmpl.c_str(), std::strerror(errno));
        return BATCH_USAGE_ERROR;
    }
    WorkFolder work{tmpl};
    if (field_wanted(opt)) {
        if (int status = field_prepare(opt, &inputs, work.path / "R")) return status;
    }
    set_up_platform(opt, work.path);
    std::FILE* out = std::fopen(opt.out.c_str(), "wb");
    if (!out) {
        fail_line("cannot create %s: %s", opt.out.c_str(), std::strerror(errno));
        return BATCH_USAGE_ERROR;
    }

    graphdriver = 0;
    ini_okno();
    int jobs = std::min<int>(opt.jobs, static_cast<int>(inputs.size()));
    int status = run_workers(inputs, opt, jobs, work.path);
    if (status == BATCH_OK) status = join_parts(out, opt, jobs, work.path);
    if (status == BATCH_OK && field_wanted(opt)) {
        std::vector<fs::path> dirs;
        for (int k = 0; k < std::max(jobs, 1); k++) dirs.push_back(work.path / worker_dir(k));
        status = field_finish(opt, dirs);
    }
    if (std::fclose(out) != 0 && status == BATCH_OK) {
        fail_line("cannot write %s: %s", opt.out.c_str(), std::strerror(errno));
        status = BATCH_USAGE_ERROR;
    }
    return status;
}

}  // namespace app
