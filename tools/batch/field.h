// The batch tool's outputs for other tools: GFF3, protein FASTA and the
// comparison with annotated CDS, and the records and windows of
// multi-record files. The batch run calls these around its workers; each
// worker writes parts into its own folder and the run joins them in order.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "app/userrun.h"

namespace app {

// One file the batch analyses and the name its headings show.
struct FieldFile {
    std::filesystem::path host;
    std::string name;
};

// "--tile LEN,OVERLAP": 100 <= LEN <= 9998, 0 <= OVERLAP < LEN.
bool parse_tile(const std::string& text, long* length, long* overlap);

// Anything for these outputs asked for.
bool field_wanted(const BatchOptions& opt);

// Before the workers: with --records, --compare or --tile, every record of
// the files (each window of a long one) is written as a sequence file into
// `dir` and replaces them in `files`. Returns an exit status; errors are
// reported on standard error.
int field_prepare(const BatchOptions& opt, std::vector<FieldFile>* files,
                  const std::filesystem::path& dir);

// In each worker: opens its parts in `dir`; then, per file, the index of the
// file in `files` before its passes; the hook after each pass; the end.
bool field_worker_begin(const BatchOptions& opt, const std::filesystem::path& dir);
void field_worker_file(size_t index);
void field_worker_pass(const PassInfo& pass);
bool field_worker_end();

// After the workers: joins the parts of the worker folders, in order, into
// the GFF3 and protein files, and prints the comparison table.
int field_finish(const BatchOptions& opt, const std::vector<std::filesystem::path>& dirs);

}  // namespace app
