#include "batch/batch.h"

#include <signal.h>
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

#include "batch/evidence.h"
#include "batch/extended_run.h"
#include "batch/inputs.h"
#include "batch/outputs.h"
#include "batch/worker.h"
#include "common/cleanup.h"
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

int check_dictionary(const BatchOptions& opt);

// The dictionary opens and reads (unless --evidence makes one); both
// matrices load (an unusable one ends the program with status 1 through the
// splice loader, after our message).
int check_data_files(const BatchOptions& opt) {
    // The proteins of --evidence make the faithful pass's dictionary.
    if (opt.extended || opt.evidence.empty()) {
        if (int status = check_dictionary(opt)) return status;
    }
    spl_fatal_hook = matrix_fatal;
    char window[SPL_MAX_LENGTH + 1];
    std::memset(window, 'A', SPL_MAX_LENGTH);
    window[SPL_MAX_LENGTH] = 0;
    wesisk1(window, "accep.mat");
    wesisk1(window, "donor.mat");
    return BATCH_OK;
}

// The dictionary opens and reads.
int check_dictionary(const BatchOptions& opt) {
    std::FILE* dict = checked_dictionary(open_batch_dictionary(opt));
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
    return BATCH_OK;
}

// The work folder (prepared records, and a folder for each worker), removed
// again when the run ends, however it ends.
struct WorkFolder {
    fs::path path;
    int slot = -1;  // in the cleanup list

    WorkFolder() = default;
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    ~WorkFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
        cleanup::forget_path(slot);
    }

    // A new folder in the temporary folder.
    int make() {
        std::string tmpl = (fs::temp_directory_path() / "orvellacite-batch.XXXXXX").string();
        // No stop between making the folder and remembering it.
        cleanup::block_signals();
        bool made = mkdtemp(tmpl.data()) != nullptr;
        if (made) slot = cleanup::remember_path(tmpl, true);
        cleanup::unblock_signals();
        if (!made) {
            cli::error(TOOL, "cannot make a work folder %s: %s", tmpl.c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        path = tmpl;
        return BATCH_OK;
    }
};

// Processes that run at once: no more than the processors, since more only
// cost memory.
int job_count(const BatchOptions& opt) {
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    return processors > 0 && opt.jobs > processors ? static_cast<int>(processors) : opt.jobs;
}

}  // namespace

int run_batch(const BatchOptions& opt) {
    cleanup::install(TOOL);
    if (int status = check_folders(opt)) return status;
    // The checks may end the program (an unusable matrix), so they come
    // before the work folder exists.
    set_up_platform(opt, "");
    // One job reads its first input ahead, so that the input's dictionary
    // tests go on while the run checks its data, inputs and outputs.
    const int jobs = job_count(opt);
    if (jobs <= 1 && !opt.extended && opt.evidence.empty() && opt.entries.empty() && !records_mode(opt) &&
        !opt.files.empty())
        read_first_input_ahead(opt, opt.files.front());
    if (int status = check_data_files(opt)) return status;
    BatchInputs inputs;
    if (int status = check_inputs(opt, &inputs)) return status;
    if (int status = check_outputs(opt)) return status;
    Evidence evidence;
    if (int status = read_evidence(opt, &evidence)) return status;

    // One job in this process needs no work folder.
    const bool evidence_dictionary = !opt.extended && !opt.evidence.empty();
    WorkFolder work;
    if (opt.extended || jobs > 1) {
        if (int status = work.make()) return status;
    }
    OutputFiles outputs;
    if (int status = open_outputs(opt, &outputs)) return status;
    std::vector<Record> entries;
    if (int status = read_entries(opt, &entries)) return status;

    // The extended analysis writes worker folder 0's parts in place of the workers.
    if (opt.extended) {
        int status = run_extended(opt, work.path, evidence, [&](const TakeInput& take) {
            return stream_inputs(opt, work.path / "R", &inputs, &entries, take);
        });
        if (status == BATCH_OK) status = write_outputs(opt, &outputs, inputs.records, {{worker_folder(work.path, 0)}});
        return status;
    }

    // The platform of the checks serves the passes, unless these need the
    // work folder as drive Z or the bank entries set up one of their own.
    if (!work.path.empty() || !opt.entries.empty()) set_up_platform(opt, work.path);
    graphdriver = 0;
    ini_okno();
    // The inputs are read and handed out as they come, one batch at a time.
    if (jobs < opt.jobs) warn(opt, "--jobs %d is more than the %d processors; using %d", opt.jobs, jobs, jobs);
    // With faithful --evidence each sequence gets its own aligned words.
    // One job writes its results straight into the results file's temporary file.
    std::FILE* results_output = jobs <= 1 && outputs.results.temporary() ? outputs.results.file() : nullptr;
    Dispatcher workers(opt, jobs, work.path, evidence_dictionary ? &evidence : nullptr, results_output);
    int status = workers.start();
    if (status == BATCH_OK) {
        // Inputs read from a pipe are files of the work folder for worker
        // processes, and stay held for one job.
        const fs::path held_dir = jobs > 1 ? work.path / "R" : fs::path();
        status = stream_inputs(opt, held_dir, &inputs, &entries,
                               [&workers](BatchInput&& input) { return workers.take(std::move(input)); });
    }
    int finished = workers.finish();
    if (status == BATCH_OK) status = finished;
    if (status == BATCH_OK && evidence_dictionary) {
        const std::vector<char> matched = workers.proteins_matched();
        warn_unmatched(opt, std::count(matched.begin(), matched.end(), 0), matched.size());
    }
    if (status == BATCH_OK) status = write_outputs(opt, &outputs, inputs.records, workers.part_places());
    return status;
}

}  // namespace batch
