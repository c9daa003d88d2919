// Batch analysis: the user-sequence run over many files with no one at the
// keyboard, writing the program's results file.
#pragma once
#include <string>
#include <vector>

#include "app/userrun.h"

namespace app {

struct BatchOptions {
    std::string out;       // results file (host path)
    std::string data_dir;  // dictionary and matrices; empty: found as the program finds them
    std::string png_dir;   // screenshot of each pass; empty: none
    bool direct_only;      // analyse only the direct strand
    int jobs;              // processes sharing the files
    std::string gff3;      // regions and genes as GFF3; empty: none
    std::string proteins;  // translations as FASTA; empty: none
    bool records = false;  // every record of a multi-record file on its own
    bool compare = false;  // score the direct-strand genes against the CDS features
    long tile_length = 0, tile_overlap = 0;  // windows of long records; 0: none
    std::string bank;      // bank folder (GENBANK) of the entry list
    std::string entries;   // entry list *.nom analysed as records; empty: none
    std::string overview;  // SVG picture of the records' genes and CDS; empty: none
    std::vector<std::string> files;  // host paths, in input order
};

BatchOptions default_batch_options();

// Exit statuses.
enum { BATCH_OK = 0, BATCH_DATA_ERROR = 1, BATCH_USAGE_ERROR = 2 };

enum class ParseResult { run, help, version, error };

// Parses the command line into `opt`; on error `error` says why in one line.
ParseResult parse_batch_args(int argc, char** argv, BatchOptions* opt, std::string* error);

const char* batch_usage();
const char* batch_version();

// A pass callback added to the run (screenshots and further reports).
using PassCallback = std::function<void(const PassInfo&)>;

// Runs the batch analysis: checks the data files and the inputs, analyses
// every file and writes the results file. Returns the exit status; errors
// are reported on standard error in one line.
int run_batch(const BatchOptions& opt);

}  // namespace app
