// The batch tool's outputs: the results file, the GFF3 and protein files,
// the overview picture and the comparison table. Each worker writes the
// parts of its batches (see parts.h); after the workers the parts are
// joined in input order. Every output has its line in OutputParts::add_pass
// (what a pass adds to it) and its step in write_outputs (how the parts
// become it).
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/userrun.h"
#include "batch/inputs.h"
#include "batch/options.h"
#include "batch/parts.h"
#include "common/atomic_file.h"

namespace batch {

// Before the work: no output file may be an input (a sequence file, a file
// of the bank folder, the entry list), a data file or another output, links
// resolved, since writing it would lose that file. "-" (standard output) is
// none of them.
int check_outputs(const BatchOptions& opt);

// The output files of a run, each a temporary file beside its target from
// before the work until the run is complete; "-" is standard output.
struct OutputFiles {
    atomic_file::AtomicFile results, gff3, proteins, overview;
};

// Before the inputs are prepared: every output file asked for is opened, so
// that one that cannot be made ends the run at once, with its target as it
// was.
int open_outputs(const BatchOptions& opt, OutputFiles* files);

// The parts a batch has besides its results part, one file for each output
// asked for.
class OutputParts {
public:
    OutputParts() = default;
    OutputParts(const OutputParts&) = delete;
    OutputParts& operator=(const OutputParts&) = delete;
    ~OutputParts() { close(); }

    // Opens the parts the options ask for at `place`.
    bool open(const BatchOptions& opt, const PartPlace& place);
    // What the pass just run on `input` adds to each part.
    void add_pass(const BatchInput& input, const app::PassInfo& pass);
    // False when a part could not be written completely.
    bool close();

private:
    std::FILE* gff3_ = nullptr;      // GFF3 lines
    std::FILE* proteins_ = nullptr;  // FASTA records
    std::FILE* genes_ = nullptr;     // "RECORD FIRST LAST" per direct-strand exon
    bool scratch_ = false;           // the files are the scratch parts, kept open
};

// After the workers: the parts of the batches at `places` joined, in
// order, into the results, GFF3 and protein outputs; the overview drawn and
// the comparison table printed from the records' genes; then every output
// file put in place. Returns an exit status; errors are reported on
// standard error, and on an error no target changes.
int write_outputs(const BatchOptions& opt, OutputFiles* files, const std::vector<InputRecord>& records,
                  const std::vector<PartPlace>& places);

}  // namespace batch
