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
#include "splice/matrix.h"

namespace app {

namespace {

const char* const dictionary_places[] = {
    "g:PREP16_6.wrk",                   // current directory of drive G
    "\\quenmora\\ktuples\\PREP16_6.wrk",  // root of the current drive
    "PREP16_6.wrk",                     // current directory
};

// Closes the dictionary and the results file. Also run at exit, since an
// unusable matrix file ends the program from inside a pass. Returns 0 when
// every write of the results file went through, else the error number (or
// -1 when none was left).
int close_files() {
    int write_error = 0;
    if (FRR) std::fclose(FRR);
    if (FWRITE) {
        errno = 0;
        const bool flushed = std::fflush(FWRITE) == 0;
        const int flush_errno = errno;
        const bool failed = !flushed || std::ferror(FWRITE);
        if (std::fclose(FWRITE) != 0 || failed) write_error = flush_errno ? flush_errno : errno ? errno : -1;
    }
    FRR = nullptr;
    FWRITE = nullptr;
    return write_error;
}

void close_files_at_exit() { close_files(); }

// Each message about a fatal condition comes after the graphics screen has
// given way to the text screen, so that it is read where the program was
// started.
[[noreturn]] void end_without_dictionary() {
    close_graph();
    std::fprintf(stderr, "orvellacite: no hexamer dictionary PREP16_6.wrk; looked for");
    for (const char* place : dictionary_places) std::fprintf(stderr, " %s,", place);
    std::fprintf(stderr, " and in the data folder %s\n", platform::data_dir());
    std::exit(1);
}

// A matrix file that is missing or unusable ends the program in the splice
// loader; this says which and where it was looked for.
void report_matrix_failure(const char* file, const char* reason) {
    close_graph();
    std::fprintf(stderr, "orvellacite: matrix file %s: %s (looked for in the current folder and in %s)\n",
                 file, reason, platform::data_dir());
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

void start_up(std::FILE* dictionary) {
    static const bool close_at_exit = std::atexit(close_files_at_exit) == 0;
    (void)close_at_exit;
    spl_fatal_hook = report_matrix_failure;
    graphdriver = 0;
    ini_okno();
    FRR = checked_dictionary(dictionary ? dictionary : open_dictionary());
    if (!FRR) end_without_dictionary();
    FWRITE = dos::fopen("EXONS.RES", "w");
    if (!FWRITE) {
        std::fprintf(stderr, "cannot create EXONS.RES: %s\n", std::strerror(errno));
        std::exit(1);
    }
}

void shut_down() {
    const int write_error = close_files();
    close_okno();
    textbackground(0);
    textcolor(2);
    clrscr();
    if (write_error) {
        close_graph();
        std::fprintf(stderr, "orvellacite: EXONS.RES could not be written completely: %s\n",
                     write_error > 0 ? std::strerror(write_error) : "write error");
        std::exit(1);
    }
}

}  // namespace app
