// Start-up and shutdown of a run: the screen, the hexamer dictionary (FRR)
// and the results file (FWRITE), and closing them again.
#pragma once
#include <cstdio>

namespace app {

// Opens PREP16_6.wrk read-only, binary, where the program has always looked
// for it ("g:PREP16_6.wrk", "\quenmora\ktuples\PREP16_6.wrk", "PREP16_6.wrk"),
// then in the data folder (platform/datadir.h). Null when no copy opens.
std::FILE* open_dictionary();

// Opens PREP16_6.wrk in the data folder only. Null when it does not open.
std::FILE* open_data_folder_dictionary();

// graphdriver = 0 and ini_okno, FRR and FWRITE ("EXONS.RES", created anew).
// Ends the program with exit status 1 when no dictionary opens (silently)
// or when EXONS.RES cannot be created (with the reason on standard error).
void start_up();

// Closes FRR and FWRITE and the top window, restores the colours and
// clears the screen.
void shut_down();

}  // namespace app
