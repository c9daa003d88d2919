#include "batch/worker.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <set>
#include <cstring>
#include <string>
#include <system_error>

#include "analysis/workspace.h"
#include "app/startup.h"
#include "app/userrun.h"
#include "batch/outputs.h"
#include "common/atomic_file.h"
#include "common/cli.h"
#include "platform/datadir.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screen/windows.h"

namespace fs = std::filesystem;

namespace batch {

namespace {

constexpr char WORK_DRIVE = 'Z';

std::string worker_name(int k) { return "W" + std::to_string(k); }

// An input's name as a file name of the screenshot folder (see
// screenshot_names).
std::string shot_stem(const std::string& name) {
    std::string stem;
    for (char c : name) {
        bool plain = c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 32 && c != 127;
        stem.push_back(plain ? c : '_');
    }
    for (size_t i = 1; i < stem.size(); i++) {
        if (stem[i] == '.' && stem[i - 1] == '.') stem[i] = '_';
    }
    if (stem.empty()) stem = "sequence";
    if (stem[0] == '.') stem[0] = '_';
    if (stem.size() > SHOT_NAME_MAX) {
        uint32_t hash = 2166136261u;  // FNV-1a
        for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        char tail[16];
        std::snprintf(tail, sizeof tail, "~%08x", hash);
        stem = stem.substr(0, SHOT_NAME_MAX - 9) + tail;
    }
    return stem;
}

// The run of one share. It owns everything the share writes: the results
// part (the user-sequence run's FWRITE) and the output parts.
class Worker {
public:
    Worker(const BatchOptions& opt, const std::vector<BatchInput>& inputs, const std::vector<std::string>& shots,
           int k, const fs::path& work)
        : opt_(opt),
          inputs_(inputs),
          shots_(shots),
          host_dir_(worker_folder(work, k)),
          dos_dir_(std::string(1, WORK_DRIVE) + ":\\" + worker_name(k) + "\\"),
          progress_(show_progress(opt, inputs.size())) {}

    int run(size_t first, size_t last) {
        int status = open();
        app::UserRunHooks hooks;
        hooks.after_pass = [this](const app::PassInfo& pass) { after_pass(pass); };
        hooks.direct_only = opt_.direct_only;
        for (size_t i = first; i < last && status == BATCH_OK; i++) status = analyse(i, hooks);
        return close(status);
    }

private:
    // The dictionary the passes read, and the parts they write.
    int open() {
        std::error_code ec;
        fs::create_directory(host_dir_, ec);
        FRR = open_batch_dictionary(opt_);
        if (!FRR) {
            cli::error(TOOL, "no hexamer dictionary PREP16_6.wrk");
            return BATCH_DATA_ERROR;
        }
        FWRITE = dos::fopen((dos_dir_ + RESULTS_PART).c_str(), "w");
        if (!FWRITE) {
            cli::error(TOOL, "cannot create a results part in %s: %s", host_dir_.c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        if (!parts_.open(opt_, host_dir_)) {
            cli::error(TOOL, "cannot create the output parts in %s", host_dir_.c_str());
            return BATCH_USAGE_ERROR;
        }
        return BATCH_OK;
    }

    // The passes over input `index`, linked into the worker folder as IN.SEQ.
    int analyse(size_t index, const app::UserRunHooks& hooks) {
        current_ = index;
        if (progress_) {
            progress_line(index + 1, inputs_.size());
            progress_shown_ = true;
        }
        const BatchInput& input = inputs_[index];
        std::error_code ec;
        fs::remove(host_dir_ / "IN.SEQ", ec);
        fs::create_symlink(input.host, host_dir_ / "IN.SEQ", ec);
        int status = BATCH_OK;
        app::UserRunHooks input_hooks = hooks;
        input_hooks.direct_cds = input.cds_map;
        if (ec || !app::run_user_sequence((dos_dir_ + "IN.SEQ").c_str(), input.name.c_str(), input_hooks)) {
            cli::error(TOOL, "cannot read %s", input.host.c_str());
            status = BATCH_USAGE_ERROR;
        }
        if (shot_failed_) status = BATCH_USAGE_ERROR;
        close_okno();
        return status;
    }

    // A screenshot that cannot be written fails the share after this file.
    void after_pass(const app::PassInfo& pass) {
        if (!opt_.png_dir.empty() && !shot_failed_) {
            const char* strand = pass.strand == app::Strand::direct ? "direct" : "inverted";
            std::string path = (fs::path(opt_.png_dir) / (shots_[current_] + "." + strand + ".png")).string();
            atomic_file::AtomicFile shot;
            std::string error;
            if (!shot.open(path, &error) || !platform::write_png(shot.temp_path()) || !shot.commit(&error)) {
                cli::error(TOOL, "cannot write %s", path.c_str());
                shot_failed_ = true;
            }
        }
        parts_.add_pass(inputs_[current_], pass);
    }

    // Closes what open() opened; a part that cannot be written completely
    // fails a share that went well.
    int close(int status) {
        if (FRR) std::fclose(FRR);
        FRR = nullptr;
        if (FWRITE && std::fclose(FWRITE) != 0 && status == BATCH_OK) {
            cli::error(TOOL, "cannot write a results part in %s: %s", host_dir_.c_str(), std::strerror(errno));
            status = BATCH_USAGE_ERROR;
        }
        FWRITE = nullptr;
        bool parts_written = parts_.close();
        if (progress_shown_ && isatty(2)) std::fputc('\n', stderr);
        if (!parts_written && status == BATCH_OK) {
            cli::error(TOOL, "cannot write the output parts in %s", host_dir_.c_str());
            status = BATCH_USAGE_ERROR;
        }
        return status;
    }

    const BatchOptions& opt_;
    const std::vector<BatchInput>& inputs_;
    const std::vector<std::string>& shots_;
    fs::path host_dir_;
    std::string dos_dir_;  // the worker folder on the work drive
    OutputParts parts_;
    size_t current_ = 0;  // the input being analysed
    bool progress_;       // "N of TOTAL" on a terminal
    bool progress_shown_ = false;
    bool shot_failed_ = false;
};

}  // namespace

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
    return opt.data_dir.empty() ? app::open_dictionary() : app::open_data_folder_dictionary();
}

fs::path worker_folder(const fs::path& work, int k) { return work / worker_name(k); }

bool show_progress(const BatchOptions& opt, size_t inputs) {
    if (opt.progress) return true;
    return !opt.quiet && extra_outputs_wanted(opt) && isatty(2) && inputs > 1;
}

void progress_line(size_t done, size_t total) {
    // On a terminal the line is rewritten in place; elsewhere (a log file)
    // each count is a line of its own.
    if (isatty(2)) {
        std::fprintf(stderr, "\r%s: %zu of %zu", TOOL, done, total);
    } else {
        std::fprintf(stderr, "%s: %zu of %zu\n", TOOL, done, total);
    }
    std::fflush(stderr);
}

std::vector<std::string> screenshot_names(const std::vector<BatchInput>& inputs) {
    std::vector<std::string> names;
    std::set<std::string> used;
    for (const BatchInput& input : inputs) {
        std::string base = shot_stem(input.name);
        std::string name = base;
        for (int k = 2; used.count(name); k++) name = base + "_" + std::to_string(k);
        used.insert(name);
        names.push_back(name);
    }
    return names;
}

int run_share(const BatchOptions& opt, const std::vector<BatchInput>& inputs, const std::vector<std::string>& shots,
              size_t first, size_t last, int k, const fs::path& work) {
    return Worker(opt, inputs, shots, k, work).run(first, last);
}

}  // namespace batch
