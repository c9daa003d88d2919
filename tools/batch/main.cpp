// orvellacite-batch: the user-sequence run over many files, unattended.
#include <cstdio>
#include <string>

#include "batch/batch.h"
#include "common/cli.h"

// Turns the command line into options and hands them to the batch run, whose result becomes the
// exit status; help and version text go to standard output with status 0.
int main(int argc, char** argv) {
    batch::BatchOptions opt;
    std::string error;
    switch (batch::parse_batch_args(argc, argv, &opt, &error)) {
    case batch::ParseResult::help:
        std::fputs(batch::batch_usage(), stdout);
        return batch::BATCH_OK;
    case batch::ParseResult::version:
        std::fputs(batch::batch_version(), stdout);
        return batch::BATCH_OK;
    case batch::ParseResult::error:
        cli::error(batch::TOOL, "%s (see --help)", error.c_str());
        return batch::BATCH_USAGE_ERROR;
    case batch::ParseResult::run:
        break;
    }
    // Parsing only collects warnings, so a --quiet given after a repeated option still silences
    // them.
    for (const std::string& warning : opt.warnings) batch::warn(opt, "%s", warning.c_str());
    return batch::run_batch(opt);
}
