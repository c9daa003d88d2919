// The hexamer dictionary of evidence proteins for the faithful pass: the
// proteins' own hexamers with all their one-group variants, and the words
// of the analysed sequences where the proteins align to them (the
// substitutions the genes there really hold). orvellacite-batch and the
// program build it for their run, orvellacite-mkdict --aligned-to writes it.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/hexamer_bits.h"
#include "extended/protein_align.h"

namespace app {

// The proteins' dictionary: their hexamers and the 84 one-group variants of
// each (orvellacite-mkdict --method seen --neighbours 84).
hexamer::Bits proteins_dictionary(const std::vector<extended::ProteinRecord>& proteins);

// Adds the words of `letters` inside the CDS segments the proteins align to
// (in the aligned frame, on the aligned strand); `report` tells which
// proteins matched. Returns the bits added.
std::size_t add_aligned_words(hexamer::Bits& dict, const std::string& letters,
                              const extended::PreparedProteins& proteins, extended::AlignReport* report);

// `dict` in a temporary file that goes when it is closed; null when it
// cannot be written.
std::FILE* dictionary_file(const hexamer::Bits& dict);

// Before the passes over the sequence in POS1 (`length` letters): the
// proteins' dictionary with that sequence's aligned words replaces the open
// dictionary FRR, so every sequence is analysed with its own words only.
// `report` tells which proteins matched. False when it cannot be written;
// the open dictionary then stays.
bool use_sequence_dictionary(const hexamer::Bits& proteins_dict, const extended::PreparedProteins& aligner,
                             int length, extended::AlignReport* report);

}  // namespace app
