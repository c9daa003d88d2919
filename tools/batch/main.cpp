// orvellacite-batch: the user-sequence run over many files, unattended.
#include <cstdio>
#include <string>

#include "batch/batch.h"

int main(int argc, char** argv) {
    app::BatchOptions opt;
    std::string error;
    switch (app::parse_batch_args(argc, argv, &opt, &error)) {
    case app::ParseResult::help:
        std::fputs(app::batch_usage(), stdout);
        return app::BATCH_OK;
    case app::ParseResult::version:
        std::fputs(app::batch_version(), stdout);
        return app::BATCH_OK;
    case app::ParseResult::error:
        std::fprintf(stderr, "orvellacite-batch: %s (see --help)\n", error.c_str());
        return app::BATCH_USAGE_ERROR;
    case app::ParseResult::run:
        break;
    }
    return app::run_batch(opt);
}
