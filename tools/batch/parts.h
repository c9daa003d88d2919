// Where the parts of a batch are written and read back: each worker writes
// the results, GFF3, protein and genes parts of its batches; after the
// workers the parts are joined in batch order into the outputs.
#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "batch/options.h"

namespace batch {

// The part of the results file, written by the user-sequence run.
constexpr const char* RESULTS_PART = "PART.RES";
// The other parts: GFF3 lines, FASTA records, and "RECORD FIRST LAST" for
// each exon of a record's direct-strand genes.
constexpr const char* GFF3_PART = "PART.GFF";
constexpr const char* PROTEINS_PART = "PART.FA";
constexpr const char* GENES_PART = "PART.GEN";

// The parts of a run of one job, which makes no work folder: scratch files
// (see common/scratch_file.h) that take the parts of every batch in turn,
// so that together they are one batch.
class ScratchParts {
public:
    ScratchParts() = default;
    ScratchParts(const ScratchParts&) = delete;
    ScratchParts& operator=(const ScratchParts&) = delete;
    ~ScratchParts();

    // Makes the results part and the parts the options ask for. False
    // (errno set) when one cannot be made. With `results_output` (the
    // results file's own temporary file) the results part is written there
    // instead: the only part of the run, it is the results file whole.
    bool open(const BatchOptions& opt, std::FILE* results_output = nullptr);
    // Whether the results part is the results file itself.
    bool results_are_output() const { return results_are_output_; }
    // The part `name`, or null when it is not made.
    std::FILE* file(const char* name) const;

private:
    std::FILE* results_ = nullptr;
    std::FILE* gff3_ = nullptr;
    std::FILE* proteins_ = nullptr;
    std::FILE* genes_ = nullptr;
    bool results_are_output_ = false;  // results_ is not ours to close
};

// Where one batch's parts are: the files of its folder, or the scratch
// parts.
struct PartPlace {
    std::filesystem::path dir;
    const ScratchParts* scratch = nullptr;

    // Where the place is, for messages.
    std::string where() const;
};

// The part `name` of `place`, to be read from its start; null when it does
// not open. Give it back with close_part.
std::FILE* open_part(const PartPlace& place, const char* name);
void close_part(const PartPlace& place, std::FILE* part);

// Calls `line` with each line of `in` (without its line end) up to the
// end. False on a read error.
bool for_each_line(std::FILE* in, const std::function<void(const std::string&)>& line);

}  // namespace batch
