// The extended analysis: the most likely gene structure of a sequence on
// both strands under a Model, by one dynamic programme over its sites.
//
// The structure is a semi-Markov model: intergenic DNA and introns have
// geometric lengths (introns a shortest length), exons the model's explicit
// length distributions. Any number of genes on either strand, each of any
// number of exons; genes may be cut by the ends of the sequence. Exons
// never hold an in-frame stop codon, nor do two exons make one across an
// intron; the last exon of a gene ends with its stop codon.
//
// Site anchors on their own strand: acceptor at the first base of the exon
// (AG just before it), donor just after the last base of the exon (GT or GC
// there), start at the A of ATG, stop at the first base of TAA, TAG or TGA.
// Time is linear in the sequence length; memory about 30 bytes a base.
#pragma once
#include <string>
#include <vector>

#include "extended/hints.h"
#include "extended/model.h"

namespace extended {

// Parts of the search that can be turned off, to measure what each adds.
// The defaults are the whole analysis.
struct PredictOptions {
    bool sites = true;    // false: every site scores 0 (its consensus letters are still required)
    bool lengths = true;  // false: each kind of exon a geometric length of its distribution's mean
    bool partial = true;  // false: no gene cut by a sequence end
    bool reverse = true;  // false: genes on the forward strand only
};

struct Exon {
    long first = 0, last = 0;  // 1-based, inclusive, on the forward strand
    int phase = 0;             // bases before the first whole codon, read on the gene's strand
    double support = 0;        // share of its bases under evidence of its frame (or of unknown frame)
};

struct Gene {
    char strand = '+';
    std::vector<Exon> exons;  // in forward order; the CDS, stop codon included
    bool has_start = true;    // false: cut by the sequence end before its start codon
    bool has_stop = true;     // false: cut before its stop codon
    double score = 0;         // log-odds of the gene against non-coding DNA
    std::vector<bool> intron_supported;  // per intron, in forward order: a hint of exactly that intron

    long first() const { return exons.front().first; }
    long last() const { return exons.back().last; }
};

// Genes of `sequence` (letters ACGTN, any case; anything else counts as N)
// in forward order.
std::vector<Gene> predict_genes(const std::string& sequence, const Model& model);
// The same, with the bonuses of `hints` (see hints.h); hints outside the
// sequence or on other strands than + and - are ignored.
std::vector<Gene> predict_genes(const std::string& sequence, const Model& model, const Hints& hints,
                                const PredictOptions& options = {});

}  // namespace extended
