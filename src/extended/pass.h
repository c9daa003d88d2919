// What one pass of the extended analysis shows of one strand: the coding
// log-odds of each frame, the scored sites, the exon candidates and the
// genes, all read on the strand analysed and in its own coordinates.
//
// Frames here are numbered as the faithful analysis numbers them: a codon
// of frame F begins at a 1-based position p with p mod 3 = F.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "extended/genes.h"
#include "extended/model.h"
#include "extended/scoring.h"

namespace extended {

// The frame of CodingSums (codons from 0-based bases j with j mod 3 = f)
// whose codons begin at the positions of frame F, and back.
inline int sums_frame(int frame) { return (frame + 2) % 3; }
inline int pass_frame(int sums_frame) { return (sums_frame + 1) % 3; }

// Per-base coding log-odds of frame F (coding weight applied): entry j is
// the value of the base at 1-based position j + 1, read in that frame.
std::vector<float> frame_log_odds(const CodingSums& sums, int frame, long length);

// The coding log-odds of frame F summed over the 1-based positions
// first .. last.
double coding_log_odds(const CodingSums& sums, int frame, long first, long last);

enum class SiteKind { start, acceptor, donor, stop };

// A site and its log-odds (site weight applied). Anchors as in genes.h,
// 0-based: the A of ATG, the first exon base after AG, the G of GT or GC
// just after the exon, the first base of TAA, TAG or TGA.
struct ScoredSite {
    SiteKind kind;
    long anchor;
    float score;
};

// Every start codon, AG acceptor, GT/GC donor and stop codon of `codes`
// with its score, in anchor order (at one anchor: start, acceptor, donor,
// stop). The site models accept a site whose score is above 0.
std::vector<ScoredSite> scored_sites(const Model& model, const std::vector<std::uint8_t>& codes);

// The best exon from one accepted left site (an acceptor, or a start codon
// in the frame) to an accepted donor or to the frame's next stop codon
// (included), with no stop codon of the frame inside and at least six
// bases long.
struct ExonCandidate {
    long first = 0, last = 0;  // 1-based, inclusive
    int frame = 0;
    bool from_start = false, to_stop = false;
    double score = 0;  // coding log-odds of the frame plus both sites' scores
};

struct Pass {
    std::string sequence;  // the strand analysed
    std::vector<std::uint8_t> codes;
    CodingSums sums;
    std::vector<ScoredSite> sites;
    std::vector<ExonCandidate> candidates;  // left site order; only those scoring above 0
    std::vector<Gene> genes;                // of this strand, in its coordinates (strand '+'), forward order
};

// The pass over `sequence`, the strand analysed. inverted: `sequence` is
// the reverse complement of the sequence read; the genes are then those
// of the reverse strand of the whole-sequence prediction, so that the two
// passes of a sequence show one consistent set of genes. `hints`: evidence
// on the sequence read (the direct strand), weighed by the gene search.
Pass analyse_pass(const std::string& sequence, const Model& model, bool inverted, const Hints& hints = {});

// The genes of one strand of `genes` (predicted on a sequence of `length`
// letters) in the coordinates of that strand's pass: '+' genes as they
// are; '-' genes with every position p as length + 1 - p, in forward order.
std::vector<Gene> genes_of_strand(const std::vector<Gene>& genes, long length, bool reverse);

// The score of exon k of a gene of the pass: the coding log-odds of its
// frame plus the scores of the sites at its ends (a sequence end scores 0).
double exon_log_odds(const Pass& pass, const Gene& gene, std::size_t k);

// The frame of exon k: where its first whole codon begins.
int exon_frame(const Exon& exon);

// "single", "initial", "internal" or "terminal": whether exon k begins at
// the gene's start codon, ends at its stop codon, both or neither.
const char* exon_role(const Gene& gene, std::size_t k);

}  // namespace extended
