// The files the batch analyses: the sequence files as given, or every record
// of them and of the bank entries (each window of a long one) written out as
// a sequence file of its own. Each knows where its letters sit in its record.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "batch/options.h"
#include "batch/records.h"

namespace batch {

// One file the batch analyses.
struct BatchInput {
    std::filesystem::path host;  // the file on the host
    std::string name;            // the name its headings show
    std::string seqid;           // GFF3 name of its record
    long offset = 0;             // letters of the record before the file's
    long record_length = 0;      // 0: the pass's length
    int record = -1;             // index into the records, -1 for a plain file
    int window = 0;              // number of the window in its record
};

// A record the inputs were cut from, without its letters: the outputs that
// look at whole records (comparison, overview) read it.
struct InputRecord {
    std::string seqid;  // GFF3 name of the record
    long analysed;      // letters analysed from its start
    Record record;
};

struct BatchInputs {
    std::vector<BatchInput> files;     // in input order
    std::vector<InputRecord> records;  // with records_mode only
};

// Every file of the command line is readable and no folder; `inputs` gets
// them, each named by its base name. Returns an exit status; errors are
// reported on standard error.
int check_inputs(const BatchOptions& opt, BatchInputs* inputs);

// Names the inputs' records for GFF3. With records_mode, every record (each
// window of a long one) is written as a sequence file into `dir` and the
// inputs become those files. Returns an exit status; errors are reported on
// standard error.
int prepare_inputs(const BatchOptions& opt, const std::filesystem::path& dir, BatchInputs* inputs);

}  // namespace batch
