// A tiny hand-made model: G and C are coding, A and T are not; GT donors
// score well and GC donors badly; lengths are flat. Sequences built from
// codons GCC inside a filler of TAAT (stops in every frame on both strands,
// no site of any kind) then have one known best gene structure.
#pragma once
#include <cmath>
#include <string>

#include "extended/model.h"

namespace extended_test {

inline extended::SiteModel flat_site(int offset, int length) {
    extended::SiteModel s;
    s.offset = offset;
    s.length = length;
    s.log_odds.assign(static_cast<std::size_t>(length) * 16, 0.0f);
    return s;
}

inline extended::LengthModel flat_lengths() {
    extended::LengthModel l;
    l.log_p.assign(1000, static_cast<float>(std::log(1.0 / 1000)));
    l.tail_log_stay = -0.01f;
    return l;
}

inline extended::Model tiny_model() {
    extended::Model m;
    m.order = 1;
    m.coding.resize(3 * 4 * 4);
    for (std::size_t k = 0; k < m.coding.size(); ++k) m.coding[k] = (k % 4 == 1 || k % 4 == 2) ? 1.0f : -1.0f;
    m.acceptor = flat_site(-2, 4);
    m.start = flat_site(-3, 9);
    m.stop = flat_site(0, 6);
    m.donor = flat_site(0, 2);
    for (int prev = 0; prev < 4; ++prev) {
        m.donor.log_odds[(1 * 4 + prev) * 4 + 3] = 1.0f;   // G then T
        m.donor.log_odds[(1 * 4 + prev) * 4 + 1] = -3.0f;  // G then C
    }
    m.single = m.initial = m.internal = m.terminal = flat_lengths();
    m.intron_mean = 200;
    m.intron_min = 20;
    m.intergenic_mean = 1000;
    m.p_single = 0.5;
    m.p_terminal = 0.5;
    m.exon_max = 5000;
    m.partial_log_p = -10;
    return m;
}

inline std::string repeat(const std::string& unit, int times) {
    std::string s;
    for (int k = 0; k < times; ++k) s += unit;
    return s;
}

inline std::string filler(int units) { return repeat("TAAT", units); }

}  // namespace extended_test
