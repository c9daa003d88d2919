#include "app/startup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "analysis/hexamer.h"
#include "analysis/workspace.h"
#include "platform/datadir.h"
#include "platform/dos.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace app {

namespace {

const char* const dictionary_places[] = {
    "g:PREP16_6.wrk",                   // current directory of drive G
    "\\quenmora\\ktuples\\PREP16_6.wrk",  // root of the current drive
    "PREP16_6.wrk",                     // current directory
};

// Closes the dictionary and the results file. Also run at exit, since an
// unusable matrix file ends the program from inside a pass.
void close_files() {
    if (FRR) std::fclose(FRR);
    if (FWRITE) std::fclose(FWRITE);
    FRR = nullptr;
    FWRITE = nullptr;
}

}  // namespace

std::FILE* open_data_folder_dictionary() {
    return platform::open_data_file("PREP16_6.wrk", "rb");
}

std::FILE* open_dictionary() {
    for (const char* place : dictionary_places) {
        if (std::FILE* f = dos::fopen(place, "rb")) return f;
    }
    // The data folder last, so that the program works from any folder.
    return open_data_folder_dictionary();
}

void start_up() {
    static const bool close_at_exit = std::atexit(close_files) == 0;
    (void)close_at_exit;
    graphdriver = 0;
    ini_okno();
    FRR = checked_dictionary(open_dictionary());
    if (!FRR) std::exit(1);
    FWRITE = dos::fopen("EXONS.RES", "w");
    if (!FWRITE) {
        std::fprintf(stderr, "cannot create EXONS.RES: %s\n", std::strerror(errno));
        std::exit(1);
    }
}

void shut_down() {
    close_files();
    close_okno();
    textbackground(0);
    textcolor(2);
    clrscr();
}

}  // namespace app
