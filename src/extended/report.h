// The text outputs of the extended analysis: the results-file section of
// one pass in the layout of the faithful analysis, so that the program's
// screen, the batch tool and every reader of the results file share it.
//
// After the faithful header of the pass (user_pass_header, bank_pass_header)
// the section holds either the failure line " Can't reveal exact coding
// regions..", when the strand has no gene, or:
//
//   " Best possible coding regions with aminoacid sequences:"
//   for every exon of every gene of the strand, along the strand, k = 1, 2 ...:
//   " %d Start %5d   End %5d    Frame %d   Weight %d   Gene %d %s"
//       (k, first, last, frame, weight, gene number, exon role)
//   "   %-73.73s"  the exon's translation
//   for every gene, along the strand:
//   " Assembled gene:"
//   "   %d-%d" for each exon, then the line end
//   "   %-70s"  the gene's protein, then an empty line
//
// Positions are those of the strand analysed, as in the faithful passes.
// The weight is the exon's log-odds (pass.h, exon_log_odds) in tenths of a
// natural-log unit, rounded. The exon role is "single", "initial",
// "internal" or "terminal". A translation covers the exon's whole codons
// and the protein the gene's spliced coding sequence, each without the
// final stop codon; a codon with a letter that is not a base reads X.
#pragma once
#include <string>
#include <vector>

#include "extended/pass.h"

namespace extended {

// The section headers the faithful runs write before each pass.
std::string user_pass_header(const std::string& name, bool inverted);
std::string bank_pass_header(long entry, const std::string& list_name);

// One exon as the report lists it.
struct ReportedExon {
    long first = 0, last = 0;
    int frame = 0;
    int weight = 0;
    int gene = 0;  // 1-based gene number of the pass
    const char* role = "";
    std::string translation;
};

std::vector<ReportedExon> reported_exons(const Pass& pass);
std::string gene_protein(const Pass& pass, const Gene& gene);

// The lines of one pass after its header.
std::string pass_report(const Pass& pass);

}  // namespace extended
