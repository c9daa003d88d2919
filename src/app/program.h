// The interactive program from start-up to shutdown.
#pragma once

namespace app {

// Start-up, the source menu, the chosen run, shutdown. Returns the exit
// status of a normal end (fatal conditions end the program themselves).
int run_program();

}  // namespace app
