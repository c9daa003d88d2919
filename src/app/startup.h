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
// FRR is `dictionary` when given, else the dictionary found in the usual
// places. Ends the program with exit status 1 when no dictionary opens or when
// EXONS.RES cannot be created: nothing on the screen, one line on standard
// error once the graphics screen is gone. A matrix file that cannot be used
// later is reported the same way.
void start_up(std::FILE* dictionary = nullptr);

// Closes FRR and FWRITE and the top window, restores the colours and
// clears the screen. When a write of EXONS.RES failed (a full disk), says
// so on standard error and ends the program with exit status 1.
void shut_down();

}  // namespace app
