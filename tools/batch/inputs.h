// The files the batch analyses: the sequence files as given, or every record
// of them and of the bank entries (each window of a long one) written out as
// a sequence file of its own. Each knows where its letters sit in its record.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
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
    std::vector<std::pair<int, int>> cds_map;  // the record's direct-strand CDS parts in the
                                               // window, 1-based in it, for the screen's CDS map
    std::string given;           // the file as the command line names it
    bool regular = true;         // a regular file, read where it is
    std::string held;            // the bytes of an input that is no regular file
                                 // (standard input, a pipe), unless written to the work folder
    int fd = -1;                 // with records_mode, an open input that is no regular file
    std::string letters;         // a window's letters (records mode): the worker writes
                                 // them as its sequence file just before its passes
    std::string shot;            // the name of its screenshots (see screenshot_names)
    bool last = false;           // the run's last input, when that is known as it is handed on
};

// A record the inputs were cut from, without its letters: the outputs that
// look at whole records (comparison, overview) read it.
struct InputRecord {
    std::string seqid;  // GFF3 name of the record
    long analysed;      // letters analysed from its start
    long length;        // letters of the record
    Record record;
};

struct BatchInputs {
    std::vector<BatchInput> files;     // in input order
    std::vector<InputRecord> records;  // with records_mode only
};

// The name the headings show for standard input ("-").
constexpr const char* STDIN_NAME = "STDIN";

// What a sequence file's text is, as its first lines show it.
enum class TextKind { empty, binary, gzip, fasta, genbank, embl, plain, gcg, ig, codata, acedb, asn1, unknown };
TextKind text_kind(const std::string& text);

// The warning for a file the faithful pass (without --records) would
// analyse only in part or not as DNA, or empty when there is none.
std::string plain_input_warning(const std::string& file, const std::string& bytes);

// Every file of the command line is readable and no folder; `inputs` gets
// them, each named by its base name ("-" is standard input, named
// STDIN_NAME); inputs that are no regular file are read into memory once.
// Without records_mode, a file analysed only in part is warned about.
// Returns an exit status; errors are reported on standard error.
int check_inputs(const BatchOptions& opt, BatchInputs* inputs);

// Hands the inputs to `take` one at a time, in input order, each named for
// GFF3 (inputs held in memory are written into `dir` first, unless it is
// empty). With
// records_mode, every window of every record is handed on as the files are
// read, with its letters, so that memory holds one window and one piece of
// a record whatever the input's size; the records, without their letters,
// are added to `inputs->records` as they end. A file in a format the records
// reader does not know is refused. `entries` (see read_entries) come
// last. Returns an exit status (the first from
// `take`, when it stops); errors are reported on standard error.
using TakeInput = std::function<int(BatchInput&&)>;
int stream_inputs(const BatchOptions& opt, const std::filesystem::path& dir, BatchInputs* inputs,
                  std::vector<Record>* entries, const TakeInput& take);

// The bank entries of the entry list, read through the platform layer
// (which they set up anew), so before the run sets it up for the passes.
// Returns an exit status; errors are reported on standard error.
int read_entries(const BatchOptions& opt, std::vector<Record>* entries);

// The letters as the text of a sequence file the user-sequence run reads,
// titled `name`.
std::string sequence_file_text(const std::string& name, const std::string& letters);

}  // namespace batch
