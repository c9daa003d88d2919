// orvellacite: the interactive program. Beyond --help, --version,
// --extended and --evidence FILE it takes no command-line arguments; the platform stand-in reads
// its settings from the environment. Arguments are checked before any file
// is touched.
#include <cstdio>
#include <cstring>

#include "app/program.h"
#include "platform/platform.h"
#include "platform/window.h"

namespace {

// Ends in its own newline because it is printed last on standard error after a rejected argument,
// and directly above kHelp for --help.
const char kUsage[] = "usage: orvellacite [--help | --version | --extended] [--evidence PROTEINS.fa]\n";

const char kHelp[] =
    "Marks the blocks of a DNA sequence that look like protein-coding regions and\n"
    "assembles them into a gene model, on one graphics screen, in a window or\n"
    "headless. The results go to EXONS.RES in the current folder.\n"
    "\n"
    "  --extended   the extended analysis (a trained gene model: genes on both\n"
    "               strands, any number of exons) on the same screen and in\n"
    "               EXONS.RES, in place of the K-tuple analysis\n"
    "  --evidence PROTEINS.fa  related proteins (FASTA, gzip accepted): with\n"
    "               --extended their alignments weigh the genes; without, the\n"
    "               K-tuple analysis reads a dictionary built from them and from\n"
    "               the sequence's words where they align, in place of\n"
    "               PREP16_6.wrk\n"
    "  --help, -h   show this text\n"
    "  --version    show the version\n"
    "\n"
    "Settings come from the environment: ORVELLACITE_DISPLAY (sdl or headless),\n"
    "ORVELLACITE_ADAPTER (vga, ega, ega64), ORVELLACITE_SCALE, ORVELLACITE_KEYS (a key\n"
    "script), ORVELLACITE_SHOTS, ORVELLACITE_MOUSE (present or none),\n"
    "ORVELLACITE_DRIVE_C ... ORVELLACITE_DRIVE_K and ORVELLACITE_CURRENT_DRIVE.\n";

// Compares the whole argument, so neither an abbreviation such as --ext nor the form
// --evidence=FILE matches.
bool is(const char* arg, const char* name) { return std::strcmp(arg, name) == 0; }

}  // namespace

int main(int argc, char** argv) {
    // Help and version count only as the sole argument: with --help --extended, argc is 3, so the
    // loop below meets --help and returns 2.
    if (argc == 2 && (is(argv[1], "--help") || is(argv[1], "-h"))) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && is(argv[1], "--version")) {
        std::fputs("orvellacite 0.1.0 (Orvellacite K-tuple DNA Block Marker v2.0)\n", stdout);
        return 0;
    }
    app::ProgramOptions options;
    for (int i = 1; i < argc; i++) {
        // A repeated --extended fails this test, matches nothing further down and ends as an
        // unexpected argument.
        if (is(argv[i], "--extended") && !options.extended) {
            options.extended = true;
            continue;
        }
        // The value has to exist, be non-empty and not begin with a dash, so --evidence --extended
        // is rejected instead of taking --extended as a file name.
        const bool file_follows = i + 1 < argc && argv[i + 1][0] && argv[i + 1][0] != '-';
        if (is(argv[i], "--evidence") && options.evidence.empty() && file_follows) {
            // The extra step skips the value: for --evidence p.fa --extended, i goes from 1 to 2
            // here and the loop resumes at 3.
            options.evidence = argv[++i];
            continue;
        }
        std::fprintf(stderr, "orvellacite: unexpected argument '%s'\n%s", argv[i], kUsage);
        return 2;
    }
    // Reached only once every argument was accepted, so a bad command line ends without starting
    // the platform.
    platform::init(platform::window_front_end);
    return app::run_program(options);
}
