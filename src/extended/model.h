// The model of the extended analysis: a periodic Markov model of coding DNA
// against a non-coding one, site models with wide context, exon length
// distributions and the transition parameters of the gene structure.
// All probabilities are kept as natural logarithms.
#pragma once
#include <string>
#include <vector>

namespace extended {

constexpr int kModelVersion = 1;

// Base codes: A C G T = 0 1 2 3; everything else is 4 (unknown).
int base_code(char letter);

// A first-order inhomogeneous Markov window around a site, as log-odds
// against the non-coding first-order background. The window starts
// `offset` bases from the site's anchor (see genes.h for each anchor).
struct SiteModel {
    int offset = 0;
    int length = 0;
    std::vector<float> log_odds;  // [position][previous base][base]; position 0 ignores the previous base

    float at(int pos, int prev, int base) const { return log_odds[(pos * 4 + prev) * 4 + base]; }
};

// A length distribution: log P(L) for L below the table's size, and a
// geometric tail beyond it.
struct LengthModel {
    std::vector<float> log_p;     // index L
    float tail_log_stay = -0.01f;  // log of the tail's continue probability

    float at(long length) const {
        if (length < 0) return -1e30f;
        long last = static_cast<long>(log_p.size()) - 1;
        if (length <= last) return log_p[length];
        return log_p[last] + static_cast<float>(length - last) * tail_log_stay;
    }
};

struct Model {
    int order = 5;                         // context bases of the Markov models
    std::vector<float> coding;             // [codon position][context][base]: log P_coding - log P_noncoding
    SiteModel acceptor, donor, start, stop;
    LengthModel single, initial, internal, terminal;
    double intron_mean = 1500;              // mean intron length
    int intron_min = 40;                   // shortest intron
    double intergenic_mean = 20000;         // mean distance between genes
    double p_single = 0.1;                 // share of genes with one exon
    double p_terminal = 0.12;              // after an intron: the next exon is the last
    int exon_max = 20000;                  // longest exon considered
    double coding_weight = 1.0;            // scale of the coding log-odds
    double site_weight = 1.0;              // scale of the site log-odds
    double exon_bonus = 0.0;               // added per exon (negative: fewer, longer exons)
    double partial_log_p = -4.0;           // a gene cut by a sequence end

    std::size_t contexts() const { return std::size_t{1} << (2 * order); }
    float coding_at(int phase, std::size_t context, int base) const {
        return coding[(phase * contexts() + context) * 4 + base];
    }
};

// Text form: first line "orvellacite-model 1", named sections, a last line
// with a checksum of everything before it.
std::string model_to_text(const Model& model);
// False with a message in `error` when the text is damaged, truncated or
// of another version.
bool model_from_text(const std::string& text, Model& model, std::string& error);

bool save_model(const std::string& path, const Model& model, std::string& error);
bool load_model(const std::string& path, Model& model, std::string& error);

}  // namespace extended
