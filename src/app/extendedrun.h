// The extended analysis in the program: its model, and one pass drawn on
// the analysis screen in the faithful layout and reported to EXONS.RES.
#pragma once
#include <string>

#include "extended/model.h"
#include "extended/protein_align.h"

namespace app {

// Reads extended.model from the data folder. False with the reason in
// `error` when it does not open or is damaged.
bool load_extended_model(extended::Model& model, std::string& error);

// One pass of the extended analysis over the IDL1 letters of POS1, drawn
// into the analysis window and written to FWRITE after the header the run
// wrote. inverted: POS1 holds the reverse complement of the sequence read,
// and the pass shows the reverse-strand genes of that sequence.
// IDL1 below 1: returns at once. `evidence`, when given: proteins aligned
// to the sequence read, whose hints weigh the genes.
void run_extended_pass(const extended::Model& model, int IDL1, bool inverted,
                       const extended::PreparedProteins* evidence = nullptr);

}  // namespace app
