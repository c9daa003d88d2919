// One worker of the batch run: the user-sequence run of a contiguous share
// of the inputs, writing its results part and its output parts into its own
// folder of the work folder.
#pragma once
#include <cstdio>
#include <filesystem>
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

// Analyses inputs [first, last) as worker k. Returns an exit status; errors
// are reported on standard error.
int run_share(const BatchOptions& opt, const std::vector<BatchInput>& inputs, size_t first, size_t last,
              int k, const std::filesystem::path& work);

}  // namespace batch
