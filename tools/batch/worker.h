// One worker of the batch run: the user-sequence run of a contiguous share
// of the inputs, writing its results part and its output parts into its own
// folder of the work folder.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/inputs.h"
#include "batch/options.h"

namespace batch {

// The platform of the run: headless, the data folder as drive C when one is
// given, and the work folder as drive Z, so that any host file reads
// through the DOS layer under a plain 8.3 name.
void set_up_platform(const BatchOptions& opt, const std::filesystem::path& work);

// The hexamer dictionary, from the data folder or found as the program
// finds it; null when there is none.
std::FILE* open_batch_dictionary(const BatchOptions& opt);

// The folder of worker k inside the work folder.
std::filesystem::path worker_folder(const std::filesystem::path& work, int k);

// Whether the workers show "N of TOTAL" on standard error: with --progress,
// else on a terminal when outputs beyond the results file are made.
bool show_progress(const BatchOptions& opt, size_t inputs);
// One progress report: `done` inputs begun of `total`.
void progress_line(size_t done, size_t total);

// The names the screenshots of each input take in the --png folder (before
// ".direct.png"): its name with no path separator, no "..", no leading dot,
// at most SHOT_NAME_MAX bytes (a longer one cut and told apart by a hash of
// the whole), and a repeated one numbered as the GFF3 names are.
constexpr size_t SHOT_NAME_MAX = 100;
std::vector<std::string> screenshot_names(const std::vector<BatchInput>& inputs);

// Analyses inputs [first, last) as worker k; `shots` holds the inputs'
// screenshot names. Returns an exit status; errors
// are reported on standard error.
int run_share(const BatchOptions& opt, const std::vector<BatchInput>& inputs, const std::vector<std::string>& shots,
              size_t first, size_t last,
              int k, const std::filesystem::path& work);

}  // namespace batch
