// Hints from alignments in GFF3 or GFF: the CDS, exon and intron lines that
// protein and transcript aligners write (protein2genome target GFF, GFF3 of
// mRNA with CDS children, plain CDS/exon/intron lines), grouped by sequence.
#pragma once
#include <map>
#include <string>

#include "extended/hints.h"

namespace extended {

struct HintsFileReport {
    long lines = 0;    // feature lines read
    long hints = 0;    // turned into hints
    long ignored = 0;  // of other types (gene, mRNA, similarity, splice sites, ...)
};

// Types read: CDS (phase kept when given), exon / match_part / HSP / cDNA_match /
// EST_match / protein_match / expressed_sequence_match (frame unknown), intron,
// start_codon, stop_codon; any case. Parsing stops at ##FASTA. False with
// "FILE:LINE: ..." in `error` at the first malformed line.
bool read_hints_gff(const std::string& path, std::map<std::string, Hints>& out, HintsFileReport& report,
                    std::string& error);

// The same from text, `name` standing for the file in messages.
bool parse_hints_gff(const std::string& text, const std::string& name, std::map<std::string, Hints>& out,
                     HintsFileReport& report, std::string& error);

}  // namespace extended
