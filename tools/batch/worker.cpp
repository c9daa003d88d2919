#include "batch/worker.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "analysis/hexamer.h"
#include "analysis/workspace.h"
#include "app/startup.h"
#include "app/userrun.h"
#include "batch/outputs.h"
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

// The run of one share. It owns everything the share writes: the results
// part (the user-sequence run's FWRITE) and the output parts.
class Worker {
public:
    Worker(const BatchOptions& opt, const std::vector<BatchInput>& inputs, int k, const fs::path& work)
        : opt_(opt),
          inputs_(inputs),
          host_dir_(worker_folder(work, k)),
          dos_dir_(std::string(1, WORK_DRIVE) + ":\\" + worker_name(k) + "\\"),
          progress_(extra_outputs_wanted(opt) && isatty(2) && inputs.size() > 1) {}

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
            std::fprintf(stderr, "\r%s: %zu of %zu", TOOL, index + 1, inputs_.size());
            std::fflush(stderr);
            progress_shown_ = true;
        }
        const BatchInput& input = inputs_[index];
        std::error_code ec;
        fs::remove(host_dir_ / "IN.SEQ", ec);
        fs::create_symlink(input.host, host_dir_ / "IN.SEQ", ec);
        int status = BATCH_OK;
        if (ec || !app::run_user_sequence((dos_dir_ + "IN.SEQ").c_str(), input.name.c_str(), hooks)) {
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
            std::string path = (fs::path(opt_.png_dir) / (std::string(pass.name) + "." + strand + ".png")).string();
            if (!platform::write_png(path)) {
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
        if (progress_shown_) std::fputc('\n', stderr);
        if (!parts_written && status == BATCH_OK) {
            cli::error(TOOL, "cannot write the output parts in %s", host_dir_.c_str());
            status = BATCH_USAGE_ERROR;
        }
        return status;
    }

    const BatchOptions& opt_;
    const std::vector<BatchInput>& inputs_;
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
    return checked_dictionary(opt.data_dir.empty() ? app::open_dictionary() : app::open_data_folder_dictionary());
}

fs::path worker_folder(const fs::path& work, int k) { return work / worker_name(k); }

int run_share(const BatchOptions& opt, const std::vector<BatchInput>& inputs, size_t first, size_t last,
              int k, const fs::path& work) {
    return Worker(opt, inputs, k, work).run(first, last);
}

}  // namespace batch
