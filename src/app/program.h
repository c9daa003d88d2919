// The interactive program from start-up to shutdown.
#pragma once
#include <string>

namespace app {

struct ProgramOptions {
    bool extended = false;  // the extended analysis in place of the faithful pass
    std::string evidence;   // related proteins (FASTA): with `extended` aligned as hints, else the
                            // faithful pass's dictionary is built from them; empty: none
};

// Start-up, the source menu, the chosen run, shutdown. Returns the exit
// status of a normal end (fatal conditions end the program themselves);
// 1 when the extended analysis was asked for and its model cannot be read
// (with the reason on standard error, before start-up); 2 when the
// evidence proteins cannot be read, hold none or look like DNA.
int run_program(const ProgramOptions& options = {});

}  // namespace app
