// The workers of the batch run: the user-sequence run of each batch of the
// inputs, writing the batch's results part and output parts (see parts.h).
#pragma once
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "batch/evidence.h"
#include "batch/inputs.h"
#include "batch/options.h"
#include "batch/parts.h"

namespace batch {

// The platform of the run: headless, the data folder as drive C when one is
// given, and the work folder (when there is one) as drive Z, where the
// batches' results parts are written.
void set_up_platform(const BatchOptions& opt, const std::filesystem::path& work);

// The hexamer dictionary, from the data folder or found as the program
// finds it; null when there is none. Its size is the checks' to warn about.
std::FILE* open_batch_dictionary(const BatchOptions& opt);

// For a run of one job in this process: opens the dictionary its worker
// reads and reads the input `file` ahead (app::read_sequence_ahead) when it
// is a regular file, so that its dictionary tests go on while the run
// checks and makes ready the rest. Nothing is told: the checks do that.
void read_first_input_ahead(const BatchOptions& opt, const std::string& file);

// The folder of worker k inside the work folder.
std::filesystem::path worker_folder(const std::filesystem::path& work, int k);

// Whether the workers show the count of inputs begun on standard error:
// with --progress, else on a terminal when outputs beyond the results file
// are made (and not --quiet).
bool show_progress(const BatchOptions& opt);
// One progress report: `done` inputs begun of `total` (0: not known yet).
void progress_line(size_t done, size_t total);

// The name the screenshots of an input named `name` take in the --png
// folder (before ".direct.png"): the name with no path separator, no "..",
// no leading dot, at most SHOT_NAME_MAX bytes (a longer one cut and told
// apart by a hash of the whole), and one already in `used` numbered as the
// GFF3 names are.
constexpr size_t SHOT_NAME_MAX = 100;
std::string screenshot_name(const std::string& name, std::set<std::string>* used);

// Hands the inputs out in batches, in order, to `jobs` worker processes
// (or analyses them in this process with one job): an idle worker takes the
// next batch, and writes its results and output parts into the batch's own
// folder of the work folder `work` (with one job, into scratch parts that
// take the batches in turn, and no work folder is needed), so that the
// parts joined in batch order are the same at any number of jobs. Only the
// batch being handed out is held in memory.
class Dispatcher {
public:
    // With `evidence`, each sequence's passes read the proteins' dictionary
    // with that sequence's aligned words. With `results_output` (the
    // results file's temporary file), a one-job run writes its results
    // there, not into a scratch part.
    Dispatcher(const BatchOptions& opt, int jobs, const std::filesystem::path& work, const Evidence* evidence,
               std::FILE* results_output = nullptr);
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Starts the workers. Returns an exit status.
    int start();
    // The next input, in input order. Returns an exit status.
    int take(BatchInput&& input);
    // Hands out the last batch and waits for the workers: the first failing
    // status.
    int finish();
    // Where the parts of the batches are, in order.
    std::vector<PartPlace> part_places() const;
    // After finish, with evidence: per protein, whether it matched any
    // sequence analysed.
    std::vector<char> proteins_matched() const;

private:
    int hand_out();
    const BatchOptions& opt_;
    int jobs_;
    const Evidence* evidence_;
    std::FILE* results_output_;
    std::filesystem::path work_;
    std::vector<BatchInput> batch_;
    long batch_letters_ = 0;
    size_t batches_ = 0, inputs_ = 0;
    std::set<std::string> shots_;
    struct Local;
    Local* local_ = nullptr;       // the worker of a one-job run
    std::vector<int> pids_, to_worker_;
    int ready_ = -1;               // workers write their number here when idle
    int status_ = 0;
};

}  // namespace batch
