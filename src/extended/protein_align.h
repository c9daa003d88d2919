// Proteins of a related species placed on a genomic sequence, as hints for
// the extended analysis.
//
// Seed and extend: the protein's 5-mers over a reduced alphabet of ten
// groups are looked up in the translations of all six frames, every seed
// is extended without gaps (BLOSUM62, X-drop), and the segments of one
// protein on one strand are chained in order into a gene-sized region. Two
// neighbouring segments of a chain are joined by the best GT/GC..AG intron
// that lets the spliced codons match the protein across the junction.
// Each segment becomes a framed CDS hint, each junction an intron hint, a
// protein's first M on an ATG a start and its end before a stop codon a
// stop. The gene search itself then weighs them against the sequence.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "extended/hints.h"

namespace extended {

struct ProteinRecord {
    std::string name;
    std::string residues;  // upper-case one-letter codes; * and anything unknown break seeds
};

struct AlignOptions {
    int min_segment_score = 35;  // BLOSUM62 score of an extended seed that is kept
    int min_chain_score = 80;    // a region whose segments exceed min_segment_score by less is no match
    int xdrop = 16;              // extension stops this far below its best
    long max_intron = 200000;    // longest gap between two segments of a chain
    int regions_per_protein = 3;  // other loci kept when they score 80 % of the best
};

struct AlignReport {
    long proteins = 0;   // read
    long matched = 0;    // with at least one region
    long regions = 0;
    long segments = 0;
    long introns = 0;
    std::vector<std::size_t> unmatched;  // proteins (by their place in the input) that matched nowhere
};

// Protein 5-mer seeds, key -> (protein, position), as compressed rows.
struct SeedIndex {
    std::vector<std::uint32_t> row;  // kSeedGroups^5 + 1 offsets
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hits;
};

// Proteins as the aligner reads them, with their seed index: prepared once
// and aligned to any number of sequences.
struct PreparedProteins {
    std::vector<std::string> names;
    std::vector<std::vector<std::uint8_t>> codes;  // residue codes, closing stops left off
    SeedIndex seeds;
};

PreparedProteins prepare_proteins(const std::vector<ProteinRecord>& proteins);

// Hints of `proteins` on `sequence` (letters ACGT, any case; others are N).
Hints align_prepared(const std::string& sequence, const PreparedProteins& proteins, const AlignOptions& options,
                     AlignReport& report);
Hints align_proteins(const std::string& sequence, const std::vector<ProteinRecord>& proteins,
                     const AlignOptions& options, AlignReport& report);

// Proteins of a FASTA file (gzip accepted). False with a message naming the file (and line)
// when it cannot be read, holds no sequence, or looks like DNA (mostly
// ACGTN letters): proteins are wanted, not genes.
bool read_protein_fasta(const std::string& path, std::vector<ProteinRecord>& out, std::string& error);

}  // namespace extended
