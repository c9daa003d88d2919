// The batch tool's command line: its options with their defaults, its exit
// statuses, and what the options ask of a run.
#pragma once
#include <string>
#include <vector>

namespace batch {

// The name that begins every line the tool writes on standard error.
constexpr const char* TOOL = "orvellacite-batch";

// Letters one pass takes of a sequence file.
constexpr long PASS_LETTERS_MAX = 9998;

struct BatchOptions {
    std::string out = "EXONS.RES";  // results file (host path)
    std::string data_dir;   // dictionary and matrices; empty: found as the program finds them
    std::string png_dir;    // screenshot of each pass; empty: none
    bool direct_only = false;  // analyse only the direct strand
    int jobs = 1;           // processes sharing the files
    std::string gff3;       // regions and genes as GFF3; empty: none
    std::string proteins;   // translations as FASTA; empty: none
    bool records = false;   // every record of a multi-record file on its own
    bool compare = false;   // score the direct-strand genes against the CDS features
    long tile_length = 0, tile_overlap = 0;  // windows of long records; 0: none
    std::string bank;       // bank folder (GENBANK) of the entry list
    std::string entries;    // entry list *.nom analysed as records; empty: none
    std::string overview;   // SVG picture of the records' genes and CDS; empty: none
    bool extended = false;  // the extended analysis: whole records, any number of genes and exons
    std::string evidence;   // related proteins (FASTA); empty: none
    std::string hints;      // alignment evidence (GFF3/GFF); empty: none
    bool quiet = false;     // no warnings or notes on standard error, only errors
    bool progress = false;  // a progress line also when standard error is no terminal
    std::vector<std::string> files;  // host paths, in input order
    std::vector<std::string> warnings;  // for standard error: options given more than once
};

// Exit statuses.
enum { BATCH_OK = 0, BATCH_DATA_ERROR = 1, BATCH_USAGE_ERROR = 2 };

enum class ParseResult { run, help, version, error };

// Parses the command line into `opt`; on error `error` says why in one line.
ParseResult parse_batch_args(int argc, char** argv, BatchOptions* opt, std::string* error);

const char* batch_usage();
const char* batch_version();

// "--tile LEN,OVERLAP": 100 <= LEN <= 9998, 0 <= OVERLAP < LEN.
bool parse_tile(const std::string& text, long* length, long* overlap);

// Every record of the files is analysed on its own: --records and the
// options that imply it.
bool records_mode(const BatchOptions& opt);

// Outputs beyond the results file are asked for: every pass is collected.
bool extra_outputs_wanted(const BatchOptions& opt);

// A warning or note on standard error ("TOOL: text"), unless --quiet.
void warn(const BatchOptions& opt, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace batch
