/*
 * Reads one strand for coding signal and gathers what there is to show of it: scored sites,
 * candidate exons of each frame and predicted genes. The letters are encoded once; prefix sums of
 * the coding log-odds and a site list in anchor order are built from the codes, and both the
 * candidate search and the exon scores draw on these two. The anchor order must hold, since the
 * sweep over sites and the binary searches rely on it. Genes come from a prediction on the
 * sequence read, mirrored when the pass shows the reverse strand.
 */
#include "extended/pass.h"

#include <algorithm>

#include "sequence/translate.h"

namespace extended {

namespace {

enum : std::uint8_t { A = 0, C = 1, G = 2, T = 3 };

// An unknown base has code 4 and so matches no codon; the bounds check lets callers probe up to
// the last base.
bool codon_is(const std::vector<std::uint8_t>& x, long i, std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    long n = static_cast<long>(x.size());
    return i >= 0 && i + 2 < n && x[i] == a && x[i + 1] == b && x[i + 2] == c;
}

bool stop_at(const std::vector<std::uint8_t>& x, long i) {
    return codon_is(x, i, T, A, A) || codon_is(x, i, T, A, G) || codon_is(x, i, T, G, A);
}

bool accepted(const ScoredSite& s) { return s.score > 0; }

// The best candidate of every accepted left site of sums frame f.
void candidates_of_frame(const std::vector<ScoredSite>& sites, const CodingSums& sums, int f,
                         std::vector<ExonCandidate>& out) {
    // One sweep in anchor order: left and right ends pile up until a stop codon of this frame
    // closes the segment, so no pair can span a stop.
    const FrameSums& s = sums.forward[f];
    struct Left {
        long at;
        double value;
        bool start;
    };
    struct Right {
        long at;  // boundary after the exon
        double value;
        bool stop;
    };
    std::vector<Left> lefts;
    std::vector<Right> rights;
    constexpr long kMinLength = 6;
    auto close_segment = [&] {
        // Best right end from each right on: suffix maxima.
        std::vector<std::size_t> best(rights.size());
        // Filled from the back, best[k] is the index of the largest value among rights k and
        // later; on a tie the nearer end wins. Values 2, 5, 3 give 1, 1, 2.
        for (std::size_t k = rights.size(); k-- > 0;)
            best[k] = k + 1 < rights.size() && rights[best[k + 1]].value > rights[k].value ? best[k + 1] : k;
        for (const Left& l : lefts) {
            auto it = std::lower_bound(rights.begin(), rights.end(), l.at + kMinLength,
                                       [](const Right& r, long at) { return r.at < at; });
            if (it == rights.end()) continue;
            const Right& r = rights[best[static_cast<std::size_t>(it - rights.begin())]];
            // The prefix sums cancel up to l.at, which leaves the coding log-odds of the exon's
            // own bases plus both site scores.
            double score = r.value - s.at(l.at) + l.value;
            if (score <= 0) continue;
            out.push_back({l.at + 1, r.at, pass_frame(f), l.start, r.stop, score});
        }
        lefts.clear();
        rights.clear();
    };
    for (const ScoredSite& site : sites) {
        switch (site.kind) {
        case SiteKind::start:
            if (site.anchor % 3 == f && accepted(site)) lefts.push_back({site.anchor, site.score, true});
            break;
        case SiteKind::acceptor:
            // An acceptor is taken in each frame, because an intron may split a codon; a start
            // codon must lie in the frame.
            if (accepted(site)) lefts.push_back({site.anchor, site.score, false});
            break;
        case SiteKind::donor:
            if (accepted(site)) rights.push_back({site.anchor, s.at(site.anchor) + site.score, false});
            break;
        case SiteKind::stop:
            // A stop codon of this frame ends the segment whatever its score, unlike the other
            // sites, which must score above 0.
            if (site.anchor % 3 != f) break;
            // The stop codon is part of the exon, its coding log-odds not.
            rights.push_back({site.anchor + 3, s.at(site.anchor) + site.score, true});
            close_segment();
            break;
        }
    }
    // Sites after the last stop codon of the frame form a segment too, whose exons can end only at
    // donors.
    close_segment();
}

float site_score_at(const Pass& pass, SiteKind kind, long anchor) {
    auto it = std::lower_bound(pass.sites.begin(), pass.sites.end(), anchor,
                               [](const ScoredSite& s, long a) { return s.anchor < a; });
    // Several kinds can share one anchor, so the scan runs on until the kind matches; a site not
    // in the list scores 0.
    for (; it != pass.sites.end() && it->anchor == anchor; ++it)
        if (it->kind == kind) return it->score;
    return 0;
}

}  // namespace

std::vector<float> frame_log_odds(const CodingSums& sums, int frame, long length) {
    const FrameSums& s = sums.forward[sums_frame(frame)];
    std::vector<float> out(static_cast<std::size_t>(std::max(length, 0L)));
    for (long j = 0; j < length; ++j) out[j] = static_cast<float>(s.at(j + 1) - s.at(j));
    return out;
}

double coding_log_odds(const CodingSums& sums, int frame, long first, long last) {
    if (last < first) return 0;
    const FrameSums& s = sums.forward[sums_frame(frame)];
    // at(i) sums the first i bases, so positions 4 .. 6 give at(6) - at(3).
    return s.at(last) - s.at(first - 1);
}

std::vector<ScoredSite> scored_sites(const Model& model, const std::vector<std::uint8_t>& x) {
    std::vector<ScoredSite> out;
    const long n = static_cast<long>(x.size());
    const float w = static_cast<float>(model.site_weight);
    for (long i = 0; i < n; ++i) {
        if (codon_is(x, i, A, T, G)) out.push_back({SiteKind::start, i, w * site_score(model.start, x, i)});
        if (i >= 2 && x[i - 2] == A && x[i - 1] == G)
            out.push_back({SiteKind::acceptor, i, w * site_score(model.acceptor, x, i)});
        if (i >= 1 && i + 1 < n && x[i] == G && (x[i + 1] == T || x[i + 1] == C))
            out.push_back({SiteKind::donor, i, w * site_score(model.donor, x, i)});
        if (stop_at(x, i)) out.push_back({SiteKind::stop, i, w * site_score(model.stop, x, i)});
    }
    return out;
}

std::vector<Gene> genes_of_strand(const std::vector<Gene>& genes, long length, bool reverse) {
    std::vector<Gene> out;
    for (const Gene& g : genes) {
        if (g.strand != (reverse ? '-' : '+')) continue;
        Gene m = g;
        m.strand = '+';
        if (reverse) {
            std::reverse(m.exons.begin(), m.exons.end());
            // Mirroring swaps the ends: with length 100, exon 11 .. 20 becomes 81 .. 90. The phase
            // is kept, since exon_frame adds it to the mirrored first position.
            for (Exon& e : m.exons) e = {length + 1 - e.last, length + 1 - e.first, e.phase};
        }
        out.push_back(m);
    }
    if (reverse) std::reverse(out.begin(), out.end());
    return out;
}

Pass analyse_pass(const std::string& sequence, const Model& model, bool inverted, const Hints& hints) {
    Pass pass;
    pass.sequence = sequence;
    pass.codes = encode(sequence);
    pass.sums = coding_sums(model, pass.codes);
    pass.sites = scored_sites(model, pass.codes);
    for (int f = 0; f < 3; ++f) candidates_of_frame(pass.sites, pass.sums, f, pass.candidates);
    // Candidates arrive frame by frame; the stable sort keeps that frame order among those with
    // the same first base.
    std::stable_sort(pass.candidates.begin(), pass.candidates.end(),
                     [](const ExonCandidate& a, const ExonCandidate& b) { return a.first < b.first; });
    // Hints and prediction both refer to the sequence read, so an inverted pass turns its strand
    // back first.
    const std::string direct = inverted ? ::reverse_complement(sequence) : sequence;
    pass.genes = genes_of_strand(predict_genes(direct, model, hints), static_cast<long>(sequence.size()), inverted);
    return pass;
}

int exon_frame(const Exon& exon) { return static_cast<int>((exon.first + exon.phase) % 3); }

double exon_log_odds(const Pass& pass, const Gene& gene, std::size_t k) {
    const Exon& e = gene.exons[k];
    const long n = static_cast<long>(pass.codes.size());
    const bool opens = k == 0, closes = k + 1 == gene.exons.size();
    const bool at_start = opens && gene.has_start, at_stop = closes && gene.has_stop;
    // With a stop codon at the end, last - 3 is both the last scored position and the codon's
    // 0-based anchor: for last = 90 the codon is 88 .. 90 and its anchor 87.
    double score = coding_log_odds(pass.sums, exon_frame(e), e.first, at_stop ? e.last - 3 : e.last);
    if (at_start) score += site_score_at(pass, SiteKind::start, e.first - 1);
    else if (!(opens && e.first == 1)) score += site_score_at(pass, SiteKind::acceptor, e.first - 1);
    if (at_stop) score += site_score_at(pass, SiteKind::stop, e.last - 3);
    else if (!(closes && e.last == n)) score += site_score_at(pass, SiteKind::donor, e.last);
    return score;
}

const char* exon_role(const Gene& gene, std::size_t k) {
    const bool start = k == 0 && gene.has_start, stop = k + 1 == gene.exons.size() && gene.has_stop;
    return start && stop ? "single" : start ? "initial" : stop ? "terminal" : "internal";
}

}  // namespace extended
