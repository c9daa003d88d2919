// The trainer's input reader: annotated GenBank or EMBL entries (gzip or
// plain), FASTA with GFF3 CDS features, and plain sequences to predict on.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "extended/train.h"

namespace train_input {

// Every entry of the files. GenBank/EMBL files carry their own CDS; FASTA
// files take the CDS of the GFF3 files among them (matched by sequence
// name, the first word of the FASTA header), or of a GFF3 file's own
// ##FASTA section. `entries`, when not empty, keeps only those names.
bool read_training(const std::vector<std::string>& files, const std::vector<std::string>& entries,
                   std::vector<extended::TrainingSequence>& out, std::string& error);

// Named sequences of a FASTA, GenBank or EMBL file.
bool read_sequences(const std::string& path, std::vector<std::pair<std::string, std::string>>& out, std::string& error);

}  // namespace train_input
