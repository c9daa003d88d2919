// Evidence for the extended analysis: scored intervals from protein or
// transcript alignments that the gene structure search rewards.
//
// A hint is weighed, never obeyed: a supported exon scores a bonus per base
// in the hinted frame, a supported intron a bonus at each of its two sites,
// a start or stop codon a bonus at its site. Bonuses of overlapping hints
// do not add up (the largest one counts), so evidence cannot outweigh the
// sequence without bound, and hints that contradict each other each pull
// towards their own structure.
//
// Evidence also speaks against exons: coding bases inside a hinted intron,
// in another frame of the same strand than a framed CDS hint, or just
// before a hinted start or after a hinted stop codon on its strand, cost a
// penalty per base, bounded per exon, where no hint supports that frame.
#pragma once
#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "extended/scoring.h"

namespace extended {

enum class HintKind { cds, exon, intron, start, stop };

struct Hint {
    HintKind kind = HintKind::cds;
    long first = 0, last = 0;  // 1-based, inclusive, forward strand
    char strand = '+';
    int phase = -1;            // cds: bases before the first whole codon on its strand; -1 unknown
    double weight = 1;         // confidence, 0 to 1: scales the bonus
    std::string source;        // the aligner or file it came from
};

// Bonuses in the search's log-odds units.
struct HintWeights {
    double cds_base = 0.3;   // per base of an exon in a hinted frame
    double exon_base = 0.1;  // per base of an exon under a hint of unknown frame
    double intron_site = 6;  // at each site of a hinted intron
    double codon_site = 3;   // at a hinted start or stop codon
    double conflict_base = 0.2;  // per base of an exon that evidence contradicts
    double conflict_cap = 20;    // at most this much per exon
    long codon_reach = 500;      // bases before a hinted start and after a hinted stop that evidence says are no CDS
};

struct Hints {
    std::vector<Hint> items;
    HintWeights weights;
    bool empty() const { return items.empty(); }
};

// The forward frame (see scoring.h) of a forward cds hint, the reverse
// frame of a reverse one.
int hint_frame(const Hint& h);

// Sites a hint may name, at the search's anchors: the boundary before and
// after an intron, a start or stop codon.
enum class HintSite { intron_left, intron_right, start, stop };

// The hints of one sequence of n bases laid out for the search.
class HintTable {
public:
    HintTable(const Hints& hints, long n);

    // Bonus of an exon over boundaries [left, right) in a frame of a strand,
    // less the bounded penalty of the evidence against it.
    double coding(bool forward, int frame, long left, long right) const {
        int s = forward ? 0 : 1;
        double bonus = bonus_[s][frame].at(right) - bonus_[s][frame].at(left);
        if (cap_ <= 0) return bonus;
        return bonus - std::min(cap_, conflict_[s][frame].at(right) - conflict_[s][frame].at(left));
    }
    double site(HintSite kind, bool forward, long boundary) const;

    // Bases of [left, right) under evidence of that frame or of unknown frame.
    long covered(bool forward, int frame, long left, long right) const;
    bool has_intron(bool forward, long left, long right) const {
        return introns_.count({forward, left, right}) > 0;
    }

private:
    using Segments = std::vector<std::pair<long, long>>;  // sorted, disjoint [from, to)
    FrameSums bonus_[2][3], conflict_[2][3];
    double cap_ = 0;
    Segments cover_[2][3];
    std::unordered_map<long, float> sites_[2][4];
    std::set<std::tuple<bool, long, long>> introns_;
};

}  // namespace extended
