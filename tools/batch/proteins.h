// The amino-acid texts of a pass as FASTA: the assembled gene as its spliced
// CDS translates (as its GFF3 lines give it), and the translation of every
// big region in its own reading frame, as the report shows it.
#pragma once
#include <string>

#include "batch/gff3.h"

namespace batch {

// FASTA records of one pass, 60 letters a line. Titles: ">ID gene ..." and
// ">ID regionK ...", with ID as in the GFF3 lines of the same pass; a gene
// whose CDS holds an internal stop has the word "internal_stop" last.
std::string proteins_fasta(const PassFound& pass, int pass_no);

}  // namespace batch
