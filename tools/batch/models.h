// The gene models of the GFF3 and protein parts once every worker is done:
// where two windows of a tiled record found the same gene, one model is
// kept; models whose spliced CDS holds an internal stop are counted.
#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "batch/inputs.h"
#include "batch/options.h"
#include "batch/parts.h"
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

// A gene model by its seqid and pass number.
using ModelKey = std::pair<std::string, int>;

// Reads the parts `gff3_part` and `proteins_part` of the batches at
// `places` (the names of those not asked for are empty): `dropped` gets the
// models found twice where tiles meet, which the joined outputs leave out,
// and the models marked with an internal stop are counted on standard
// error. Returns an exit status.
int tidy_model_parts(const BatchOptions& opt, const std::vector<InputRecord>& records,
                     const std::vector<PartPlace>& places, const std::string& gff3_part,
                     const std::string& proteins_part, std::set<ModelKey>* dropped);

// Whether a line of a GFF3 part belongs to a model of `dropped`.
bool gff3_line_dropped(const std::string& line, const std::set<ModelKey>& dropped);
// Whether a FASTA title of a proteins part names a model of `dropped`.
bool protein_title_dropped(const std::string& title, const std::set<ModelKey>& dropped);

}  // namespace batch
