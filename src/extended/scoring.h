// What the gene structure search reads from a sequence: per-frame sums of
// the coding log-odds on both strands and the site scores.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "extended/model.h"

namespace extended {

// Letters as base codes (see base_code), and their reverse complement.
std::vector<std::uint8_t> encode(const std::string& sequence);
std::vector<std::uint8_t> reverse_complement(const std::vector<std::uint8_t>& codes);

// Running sums of one frame's log-odds over boundaries 0..n. They are kept
// as floats relative to a double every 4096 boundaries: half the memory of
// doubles, and no loss of precision however long the sequence.
class FrameSums {
public:
    double at(long boundary) const { return base_[boundary >> kBlockBits] + off_[boundary]; }
    // Built base by base: start, then add the value of each base in order.
    void start(std::size_t bases);
    void add(float value);

private:
    static constexpr int kBlockBits = 12;
    std::vector<float> off_;
    std::vector<double> base_;
    double sum_ = 0;
    std::size_t next_ = 0;
};

// Coding log-odds summed per frame, both strands, in forward coordinates.
// Forward frame f: base j at codon position (j - f) mod 3. Reverse frame
// h: base j (read on the reverse strand) at codon position (h - j) mod 3.
struct CodingSums {
    FrameSums forward[3], reverse[3];
};
CodingSums coding_sums(const Model& model, const std::vector<std::uint8_t>& codes);

// Log-odds of a site window anchored at `anchor` on `codes` (own strand).
// Bases outside the sequence or unknown add nothing.
float site_score(const SiteModel& site, const std::vector<std::uint8_t>& codes, long anchor);

}  // namespace extended
