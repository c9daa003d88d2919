#include "batch/batch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "batch/inputs.h"
#include "batch/outputs.h"
#include "batch/worker.h"
#include "common/cli.h"
#include "platform/datadir.h"
#include "platform/platform.h"
#include "screen/windows.h"
#include "splice/matrix.h"

namespace fs = std::filesystem;

namespace batch {

namespace {

// The data folder exists; the screenshot folder exists or is made.
int check_folders(const BatchOptions& opt) {
    if (!opt.data_dir.empty() && !fs::is_directory(opt.data_dir)) {
        cli::error(TOOL, "--data %s is not a folder", opt.data_dir.c_str());
        return BATCH_DATA_ERROR;
    }
    if (!opt.png_dir.empty()) {
        std::error_code ec;
        fs::create_directories(opt.png_dir, ec);
        if (!fs::is_directory(opt.png_dir)) {
            cli::error(TOOL, "cannot make the folder %s", opt.png_dir.c_str());
            return BATCH_USAGE_ERROR;
        }
    }
    return BATCH_OK;
}

void matrix_fatal(const char* file, const char* reason) {
    cli::error(TOOL, "matrix file %s: %s", file, reason);
}

// The dictionary opens and reads; both matrices load (an unusable one ends
// the program with status 1 through the splice loader, after our message).
int check_data_files(const BatchOptions& opt) {
    std::FILE* dict = open_batch_dictionary(opt);
    if (!dict) {
        if (opt.data_dir.empty()) {
            cli::error(TOOL, "no hexamer dictionary PREP16_6.wrk in the current folder nor in %s",
                       platform::installed_data_dir());
        } else {
            cli::error(TOOL, "no hexamer dictionary PREP16_6.wrk in %s", opt.data_dir.c_str());
        }
        return BATCH_DATA_ERROR;
    }
    char byte;
    bool unreadable = std::fread(&byte, 1, 1, dict) == 0 && std::ferror(dict);
    std::fclose(dict);
    if (unreadable) {
        cli::error(TOOL, "hexamer dictionary PREP16_6.wrk cannot be read");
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

// The work folder (prepared records, and a folder for each worker), removed
// again when the run ends.
struct WorkFolder {
    fs::path path;

    WorkFolder() = default;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }

    // A new folder in the temporary folder.
    int make() {
        std::string tmpl = (fs::temp_directory_path() / "orvellacite-batch.XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            cli::error(TOOL, "cannot make a work folder %s: %s", tmpl.c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        path = tmpl;
        return BATCH_OK;
    }
};

// Status of a finished worker process.
int worker_status(int wstatus) {
    if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
    cli::error(TOOL, "a worker process ended abnormally");
    return BATCH_DATA_ERROR;
}

// Runs the workers: one in this process, or `jobs` processes each with a
// contiguous share of the inputs. Returns the first failing status.
int run_workers(const BatchOptions& opt, const std::vector<BatchInput>& inputs, int jobs, const fs::path& work) {
    if (jobs <= 1) return run_share(opt, inputs, 0, inputs.size(), 0, work);
    std::vector<pid_t> workers;
    size_t n = inputs.size();
    int status = BATCH_OK;
    for (int k = 0; k < jobs; k++) {
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            int s = run_share(opt, inputs, k * n / jobs, (k + 1) * n / jobs, k, work);
            std::fflush(nullptr);
            _exit(s);
        }
        if (pid < 0) {
            cli::error(TOOL, "cannot start a worker process: %s", std::strerror(errno));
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

}  // namespace

int run_batch(const BatchOptions& opt) {
    if (int status = check_folders(opt)) return status;
    // The checks may end the program (an unusable matrix), so they come
    // before the work folder exists.
    set_up_platform(opt, "");
    if (int status = check_data_files(opt)) return status;
    BatchInputs inputs;
    if (int status = check_inputs(opt, &inputs)) return status;
    if (int status = check_outputs(opt)) return status;

    WorkFolder work;
    if (int status = work.make()) return status;
    if (int status = create_output_files(opt)) return status;
    if (int status = prepare_inputs(opt, work.path / "R", &inputs)) return status;

    set_up_platform(opt, work.path);
    std::FILE* results = create_results_file(opt);
    if (!results) return BATCH_USAGE_ERROR;
    graphdriver = 0;
    ini_okno();
    int jobs = std::min<int>(opt.jobs, static_cast<int>(inputs.files.size()));
    int status = run_workers(opt, inputs.files, jobs, work.path);

    std::vector<fs::path> dirs;
    for (int k = 0; k < std::max(jobs, 1); k++) dirs.push_back(worker_folder(work.path, k));
    if (status == BATCH_OK) status = write_outputs(opt, results, inputs.records, dirs);
    return close_results_file(opt, results, status);
}

}  // namespace batch
