/*
 * Turns the command line into a BatchOptions and answers what those options ask of a run. The
 * parser reads the arguments from left to right, stores values and collects warnings, and checks
 * how options combine only after the last argument, so their order does not matter. It prints
 * nothing itself: errors go back as one line of text and warnings as a list for the caller. The
 * questions about the run are worked out from the stored options each time, so no option has to
 * switch on another.
 */
#include "batch/options.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace batch {

namespace {

bool parse_jobs(const std::string& text, int* jobs) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so "4x" is refused by *end; errno catches
    // numbers too large for a long. `jobs` is written only on success: "8" gives 8, while "0" and
    // "1025" leave it as it was.
    if (text.empty() || *end || errno || v < 1 || v > 1024) return false;
    *jobs = static_cast<int>(v);
    return true;
}

}  // namespace

// The tile limit 9998 is written out here and in the --tile error message, apart from
// PASS_LETTERS_MAX; a change of the constant must be carried into both texts.
const char* batch_usage() {
    return "usage: orvellacite-batch [options] FILE...\n"
           "Analyses each sequence file as the program's user-sequence run does (the direct\n"
           "strand, then the inverted strand) and writes the results file.\n"
           "\n"
           "  --out FILE     results file (default EXONS.RES); - for standard output, as\n"
           "                 for --gff3, --proteins and --overview\n"
           "  --data DIR     folder holding PREP16_6.wrk, accep.mat and donor.mat (default:\n"
           "                 found as the program finds them, then the installed data folder)\n"
           "  --png DIR      write the analysis screen after each pass as\n"
           "                 DIR/NAME.direct.png and DIR/NAME.inverted.png\n"
           "  --direct-only  analyse the direct strand only\n"
           "  --gff3 FILE    write the big regions and the genes as GFF3\n"
           "  --proteins FILE  write the genes' and regions' translations as FASTA\n"
           "  --records      analyse every record of FASTA, GenBank and EMBL files on its own,\n"
           "                 named by its identifier\n"
           "  --tile LEN,OVERLAP  cut longer records into windows of LEN letters (at most\n"
           "                 9998) overlapping by OVERLAP\n"
           "  --compare      score each record's direct-strand gene against its direct-strand\n"
           "                 CDS features; prints the table (implies --records)\n"
           "  --bank DIR --entries FILE.nom  analyse the listed entries of the bank folder\n"
           "                 DIR (GENBANK) as records, named entryN, with their CDS\n"
           "  --overview FILE  draw every record's direct-strand gene beside its CDS as SVG\n"
           "                 (implies --records)\n"
           "  --extended     the extended analysis: every record whole, any number of genes\n"
           "                 on both strands, each of any number of exons (not with --tile)\n"
           "  --evidence PROTEINS.fa  related proteins (FASTA, gzip accepted): with\n"
           "                 --extended their alignments weigh the genes; without, the\n"
           "                 faithful pass reads a dictionary built from them and from\n"
           "                 each sequence's own words where they align\n"
           "  --hints FILE.gff3  alignment evidence in GFF3/GFF (CDS, exon, intron lines),\n"
           "                 by record identifier; needs --extended\n"
           "  --jobs N       analyse with N processes (default 1)\n"
           "  --quiet        no warnings or notes on standard error, only errors\n"
           "  --progress     show progress also when standard error is not a terminal\n"
           "  --help, -h     show this text\n"
           "  --version      show the version\n"
           "\n"
           "Exit status: 0 success, 1 missing or unusable data file, 2 bad arguments or an\n"
           "unreadable input.\n";
}

// The text brings its own line end, since main prints it with fputs, which adds none.
const char* batch_version() {
    return "orvellacite-batch 0.1.0 (Orvellacite K-tuple DNA Block Marker v2.0)\n";
}

bool parse_tile(const std::string& text, long* length, long* overlap) {
    long a = 0, b = 0;
    char tail = 0;
    // The extra %c detects trailing text: "500,50" converts two items and is accepted, "500,50x"
    // converts three and "500" one, and both are refused.
    if (std::sscanf(text.c_str(), "%ld,%ld%c", &a, &b, &tail) != 2) return false;
    // The overlap must stay below the length, so "500,500" is refused and "500,0" is accepted.
    // Neither output is touched on failure.
    if (a < 100 || a > PASS_LETTERS_MAX || b < 0 || b >= a) return false;
    *length = a;
    *overlap = b;
    return true;
}

// Returns at the first error, or at the first request for help or the version, without looking at
// later arguments. `opt` is reset at the start but may be partly filled when the result is not
// `run`.
ParseResult parse_batch_args(int argc, char** argv, BatchOptions* opt, std::string* error) {
    *opt = BatchOptions();
    bool options_end = false;
    std::map<std::string, int> given;  // value options seen, by name
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // A lone "-" is shorter than two characters and so counts as a file, meaning standard
        // input. After "--" everything is a file, even a name that begins with a dash.
        if (options_end || arg.size() < 2 || arg[0] != '-') {
            opt->files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_end = true;
            continue;
        }
        if (arg == "-h") return ParseResult::help;
        std::string value;
        bool has_value = false;
        size_t eq = arg.find('=');
        // Only the first equals sign separates, so "--out=a=b" gives the value "a=b". An argument
        // with a single dash is not split.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            has_value = true;
        }
        if (arg == "--help" || arg == "--version" || arg == "--direct-only" || arg == "--records" ||
            arg == "--compare" || arg == "--extended" || arg == "--quiet" || arg == "--progress") {
            // The flags are handled before the value options, so "--quiet=1" is an error rather
            // than a silently ignored value.
            if (has_value) {
                *error = arg + " takes no value";
                return ParseResult::error;
            }
            if (arg == "--help") return ParseResult::help;
            if (arg == "--version") return ParseResult::version;
            if (arg == "--records") opt->records = true;
            if (arg == "--compare") opt->compare = true;
            if (arg == "--direct-only") opt->direct_only = true;
            if (arg == "--extended") opt->extended = true;
            if (arg == "--quiet") opt->quiet = true;
            if (arg == "--progress") opt->progress = true;
            continue;
        }
        // Unknown names are refused before a value is fetched, so the message names the option
        // itself and not a missing value.
        if (arg != "--out" && arg != "--data" && arg != "--png" && arg != "--jobs" &&
            arg != "--gff3" && arg != "--proteins" && arg != "--tile" && arg != "--bank" &&
            arg != "--entries" && arg != "--overview" && arg != "--evidence" && arg != "--hints") {
            *error = "unknown option " + arg;
            return ParseResult::error;
        }
        if (!has_value) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return ParseResult::error;
            }
            // The next argument is taken whatever it looks like: "--out --quiet" names a results
            // file "--quiet".
            value = argv[++i];
        }
        // This catches both "--out=" and an empty argument. An empty string stands for "not given"
        // in the options, so it cannot be allowed as a value.
        if (value.empty()) {
            *error = arg + " needs a value";
            return ParseResult::error;
        }
        // The count before the increment is 1 only at the second use, so an option given three
        // times is warned about once. The assignments below overwrite, which makes the last value
        // win.
        if (given[arg]++ == 1) opt->warnings.push_back(arg + " is given more than once: the last one is used");
        if (arg == "--out") opt->out = value;
        if (arg == "--data") opt->data_dir = value;
        if (arg == "--png") opt->png_dir = value;
        if (arg == "--gff3") opt->gff3 = value;
        if (arg == "--bank") opt->bank = value;
        if (arg == "--overview") opt->overview = value;
        if (arg == "--entries") opt->entries = value;
        if (arg == "--proteins") opt->proteins = value;
        if (arg == "--evidence") opt->evidence = value;
        if (arg == "--hints") opt->hints = value;
        if (arg == "--tile" && !parse_tile(value, &opt->tile_length, &opt->tile_overlap)) {
            *error = "--tile needs LENGTH,OVERLAP with 100 <= LENGTH <= 9998 and OVERLAP < LENGTH";
            return ParseResult::error;
        }
        if (arg == "--jobs" && !parse_jobs(value, &opt->jobs)) {
            *error = "--jobs needs a whole number from 1 to 1024, not " + value;
            return ParseResult::error;
        }
    }
    // The two tests differ exactly when one of the pair is given without the other.
    if (opt->entries.empty() != opt->bank.empty()) {
        *error = "--bank and --entries go together";
        return ParseResult::error;
    }
    // A length of 0 means no --tile, since parse_tile accepts nothing below 100.
    if (opt->extended && opt->tile_length > 0) {
        *error = "--tile cuts records into windows for the faithful pass; --extended analyses them whole";
        return ParseResult::error;
    }
    if (!opt->hints.empty() && !opt->extended) {
        *error = "--hints weighs the genes of the extended analysis: add --extended";
        return ParseResult::error;
    }
    int to_stdout = 0;
    // Each comparison adds 0 or 1. Two outputs on the same stream would run into each other, so a
    // sum of 2 or more is refused.
    for (const std::string* out : {&opt->out, &opt->gff3, &opt->proteins, &opt->overview}) to_stdout += *out == "-";
    if (to_stdout > 1) {
        *error = "only one of --out, --gff3, --proteins and --overview can be - (standard output)";
        return ParseResult::error;
    }
    // An entry list is input enough; files are needed only without one.
    if (opt->files.empty() && opt->entries.empty()) {
        *error = "no sequence files given";
        return ParseResult::error;
    }
    return ParseResult::run;
}

// Callers should ask this and not opt.records, which is set by --records alone and stays false
// when another option implies it.
bool records_mode(const BatchOptions& opt) {
    return opt.records || opt.compare || opt.tile_length > 0 || !opt.entries.empty() ||
           !opt.overview.empty();
}

bool extra_outputs_wanted(const BatchOptions& opt) {
    // --compare and --overview need no test of their own here because records_mode already covers
    // them.
    return records_mode(opt) || !opt.gff3.empty() || !opt.proteins.empty();
}

// The line end is added here, so formats come without one. Text from outside, such as a file name,
// belongs in an argument for "%s", because a percent sign in the format would be read as a
// conversion.
void warn(const BatchOptions& opt, const char* format, ...) {
    if (opt.quiet) return;
    std::fprintf(stderr, "%s: ", TOOL);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

}  // namespace batch
