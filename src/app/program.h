// The interactive program from start-up to shutdown.
#pragma once

namespace app {

struct ProgramOptions {
    bool extended = false;  // the extended analysis in place of the faithful pass
};

// Start-up, the source menu, the chosen run, shutdown. Returns the exit
// status of a normal end (fatal conditions end the program themselves);
// 1 when the extended analysis was asked for and its model cannot be read
// (with the reason on standard error, before start-up).
int run_program(const ProgramOptions& options = {});

}  // namespace app
