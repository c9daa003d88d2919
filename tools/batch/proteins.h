// The amino-acid texts of a pass as FASTA: the assembled gene and the
// translation of every big region, as the report shows them.
#pragma once
#include <string>

#include "batch/gff3.h"

namespace batch {

// FASTA records of one pass, 60 letters a line. Titles: ">ID gene ..." and
// ">ID regionK ...", with ID as in the GFF3 lines of the same pass.
std::string proteins_fasta(const PassFound& pass, int pass_no);

}  // namespace batch
