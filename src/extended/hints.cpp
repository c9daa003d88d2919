/*
 * Turns a list of hints into tables that can be asked about an exon or a splice site without going
 * through the hints again. The constructor spreads each hint over per-base arrays for a strand and
 * frame, keeping the largest value at a base, and then loads them into running sums so that
 * coding() is a difference of two entries. Site bonuses, exact introns and merged coverage are
 * kept beside them for site(), has_intron() and covered(). Positions change here from 1-based
 * inclusive to boundaries [left, right).
 */
#include "extended/hints.h"

#include <algorithm>

namespace extended {
namespace {

// The extra + 3 keeps the result in 0 to 2 for negative input, where % gives a negative remainder:
// -2 becomes 1. A reverse hint at base 1 with phase 2 needs this.
int mod3(long v) { return static_cast<int>(((v % 3) + 3) % 3); }

// Touching intervals join as well as overlapping ones: [0,5) and [5,9) become [0,9). The result is
// sorted and disjoint, which covered() relies on to count a base once.
std::vector<std::pair<long, long>> merged(std::vector<std::pair<long, long>> parts) {
    std::sort(parts.begin(), parts.end());
    std::vector<std::pair<long, long>> out;
    for (const auto& p : parts) {
        if (!out.empty() && p.first <= out.back().second) out.back().second = std::max(out.back().second, p.second);
        else out.push_back(p);
    }
    return out;
}

}  // namespace

// The frame is the 0-based position, modulo 3, of the first base of a whole codon as read on the
// strand. Forward, first 10 with phase 1 gives 10 mod 3 = 1.
int hint_frame(const Hint& h) {
    int phase = h.phase < 0 ? 0 : h.phase;
    return h.strand == '+' ? mod3(h.first - 1 + phase) : mod3(h.last - 1 - phase);
}

HintTable::HintTable(const Hints& hints, long n) {
    std::vector<float> bonus[2][3], against[2][3];
    std::vector<std::pair<long, long>> parts[2][3];
    const HintWeights& w = hints.weights;
    // With no penalty per base the cap is 0 too, which leaves the conflict sums unbuilt; coding()
    // tests the cap before it touches them.
    cap_ = w.conflict_base > 0 ? w.conflict_cap : 0;
    for (int s = 0; s < 2; ++s)
        for (int f = 0; f < 3; ++f) {
            bonus[s][f].assign(static_cast<std::size_t>(n), 0.0f);
            if (cap_ > 0) against[s][f].assign(static_cast<std::size_t>(n), 0.0f);
        }
    // Evidence against frame f of strand s over [left, right), as strong as its weight.
    auto contradict = [&](int s, int f, long left, long right, double weight) {
        if (cap_ <= 0) return;
        float v = static_cast<float>(weight * w.conflict_base);
        for (long j = left; j < right; ++j) against[s][f][j] = std::max(against[s][f][j], v);
    };
    for (const Hint& h : hints.items) {
        if (h.strand != '+' && h.strand != '-') continue;
        // Bases 10 to 12 become [9, 12). Clipping to the sequence leaves an outside hint empty,
        // and the next line drops it.
        long left = std::max(0L, h.first - 1), right = std::min(n, h.last);
        if (left >= right) continue;
        int s = h.strand == '+' ? 0 : 1;
        double weight = std::clamp(h.weight, 0.0, 1.0);
        bool fwd = s == 0;
        switch (h.kind) {
        case HintKind::cds:
        case HintKind::exon: {
            bool framed = h.kind == HintKind::cds && h.phase >= 0;
            float b = static_cast<float>(weight * (framed ? w.cds_base : w.exon_base));
            for (int f = 0; f < 3; ++f) {
                // A framed CDS counts against the other two frames of its strand and adds neither
                // bonus nor coverage there.
                if (framed && f != hint_frame(h)) {
                    contradict(s, f, left, right, weight);
                    continue;
                }
                for (long j = left; j < right; ++j) bonus[s][f][j] = std::max(bonus[s][f][j], b);
                parts[s][f].push_back({left, right});
            }
            break;
        }
        case HintKind::intron: {
            float b = static_cast<float>(weight * w.intron_site);
            auto keep = [](float& slot, float v) { slot = std::max(slot, v); };
            keep(sites_[s][static_cast<int>(HintSite::intron_left)][left], b);
            keep(sites_[s][static_cast<int>(HintSite::intron_right)][right], b);
            introns_.insert({fwd, left, right});
            for (int f = 0; f < 3; ++f) contradict(s, f, left, right, weight);
            break;
        }
        case HintKind::start:
        case HintKind::stop: {
            // Anchors: a forward start or a reverse stop at the codon's first base,
            // a forward stop or a reverse start just after its last.
            HintSite kind = h.kind == HintKind::start ? HintSite::start : HintSite::stop;
            bool at_left = (kind == HintSite::start) == fwd;
            float& slot = sites_[s][static_cast<int>(kind)][at_left ? left : right];
            slot = std::max(slot, static_cast<float>(weight * w.codon_site));
            // The gene's CDS does not go on past its start or stop codon.
            bool before = (kind == HintSite::start) == fwd;
            long from = before ? std::max(0L, left - w.codon_reach) : right;
            long to = before ? left : std::min(n, right + w.codon_reach);
            for (int f = 0; f < 3; ++f) contradict(s, f, from, to, weight);
            break;
        }
        }
    }
    for (int s = 0; s < 2; ++s)
        for (int f = 0; f < 3; ++f) {
            bonus_[s][f].start(static_cast<std::size_t>(n));
            for (float b : bonus[s][f]) bonus_[s][f].add(b);
            if (cap_ > 0) {
                // Where a hint supports the frame, evidence against it does not count.
                conflict_[s][f].start(static_cast<std::size_t>(n));
                for (std::size_t j = 0; j < bonus[s][f].size(); ++j)
                    conflict_[s][f].add(bonus[s][f][j] > 0 ? 0.0f : against[s][f][j]);
            }
            cover_[s][f] = merged(std::move(parts[s][f]));
        }
}

double HintTable::site(HintSite kind, bool forward, long boundary) const {
    const auto& m = sites_[forward ? 0 : 1][static_cast<int>(kind)];
    if (m.empty()) return 0;
    auto it = m.find(boundary);
    return it == m.end() ? 0.0 : it->second;
}

long HintTable::covered(bool forward, int frame, long left, long right) const {
    const Segments& segs = cover_[forward ? 0 : 1][frame];
    // Segments are disjoint and sorted, so their ends ascend too and the first one ending after
    // left can be found by bisection. With [0,5) and [8,12), the range [3,10) counts 2 + 2 = 4.
    auto it = std::lower_bound(segs.begin(), segs.end(), left,
                               [](const std::pair<long, long>& s, long p) { return s.second <= p; });
    long count = 0;
    for (; it != segs.end() && it->first < right; ++it) count += std::min(right, it->second) - std::max(left, it->first);
    return count;
}

}  // namespace extended
