// Batch analysis: the user-sequence run over many files with no one at the
// keyboard, writing the program's results file and the outputs for other
// tools.
#pragma once
#include "batch/options.h"

namespace batch {

// Runs the batch analysis: checks the data files, the inputs and the
// outputs, prepares the inputs, analyses them in one or more workers and
// writes the outputs. Returns the exit status; errors are reported on
// standard error in one line.
int run_batch(const BatchOptions& opt);

}  // namespace batch
