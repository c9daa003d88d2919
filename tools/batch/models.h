// The gene models of the GFF3 and protein parts once every worker is done:
// where two windows of a tiled record found the same gene, one model is
// kept; models whose spliced CDS holds an internal stop are counted.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch/inputs.h"
#include "batch/options.h"
#include "batch/records.h"

namespace batch {

// A gene model as its part names it.
struct ModelPlace {
    std::string seqid;        // as in the GFF3's first column (FASTA: the title's)
    int pass_no;              // the N of "SEQID.pN"
    char strand;              // '+' or '-'
    std::vector<Interval> exons;
};

// Of models found by different windows that overlap on one strand, the one
// whose exons lie farthest from an edge its window shares with another
// window is kept (the earlier pass on a tie). Returns, for each model, whether
// it is kept. `windows` holds each tiled record's windows by its seqid;
// models of other records are all kept.
std::vector<bool> models_kept(const std::vector<ModelPlace>& models,
                              const std::map<std::string, std::vector<Window>>& windows);

// Rewrites the parts `gff3_part` and `proteins_part` of the worker folders
// `dirs` (the names of those not asked for are empty): models found twice
// where tiles meet are dropped, and the models marked with an internal stop
// are counted on standard error. Returns an exit status.
int tidy_model_parts(const BatchOptions& opt, const std::vector<InputRecord>& records,
                     const std::vector<std::filesystem::path>& dirs, const std::string& gff3_part,
                     const std::string& proteins_part);

}  // namespace batch
