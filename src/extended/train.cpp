/*
 * Learns the gene model from sequences with annotated coding regions. Each CDS runs through a
 * series of checks, and those that pass feed the codon-position, splice site, start, stop and
 * length statistics. Bases outside excluded regions and annotated coding DNA, introns included,
 * form the background, which serves both as the denominator of the coding log-odds and as the
 * reference for the site windows. A sequence's background mask must therefore be complete before
 * its non-coding bases are counted. Counts become probabilities after the last sequence, once
 * there is enough of each kind, and the caller's model is replaced at the very end.
 */
#include "extended/train.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <tuple>

#include "extended/scoring.h"

namespace extended {
namespace {

// Counts of each base after each context of every order from 0 to K.
struct ContextCounts {
    int order;
    std::vector<std::vector<double>> counts;  // [k][context_k * 4 + base]

    // Order j has 4^j contexts with four bases each, so one object holds the tables of every order
    // that the smoothing steps through.
    explicit ContextCounts(int k) : order(k), counts(k + 1) {
        for (int j = 0; j <= k; ++j) counts[j].assign((std::size_t{1} << (2 * j)) * 4, 0.0);
    }
    // `context` holds the last K bases, the nearest in the lowest bits.
    void add(std::size_t context, int base) {
        for (int j = 0; j <= order; ++j) {
            // The nearest base sits in the lowest two bits, so masking to 2j bits leaves the
            // context of the last j bases.
            std::size_t c = context & ((std::size_t{1} << (2 * j)) - 1);
            counts[j][c * 4 + base] += 1;
        }
    }
    // Probabilities of order K, each order's counts smoothed towards the
    // order below with `weight` pseudocounts.
    std::vector<double> probabilities(double weight) const {
        std::vector<double> p(4);
        double total = counts[0][0] + counts[0][1] + counts[0][2] + counts[0][3];
        // One pseudocount per base keeps order 0 above zero, and with it every higher order that
        // is smoothed towards it.
        for (int b = 0; b < 4; ++b) p[b] = (counts[0][b] + 1) / (total + 4);
        for (int j = 1; j <= order; ++j) {
            std::size_t n = std::size_t{1} << (2 * j);
            std::vector<double> q(n * 4);
            for (std::size_t c = 0; c < n; ++c) {
                // Dropping the highest two bits removes the farthest base and gives the matching
                // context one order lower.
                std::size_t lower = c & ((std::size_t{1} << (2 * (j - 1))) - 1);
                const double* k = &counts[j][c * 4];
                double sum = k[0] + k[1] + k[2] + k[3];
                // A context that was not seen takes over the lower order's values. With counts 3,
                // 0, 0, 1, weight 4 and a lower order of 0.25 each, the first base gets (3 + 1) /
                // (4 + 4) = 0.5.
                for (int b = 0; b < 4; ++b) q[c * 4 + b] = (k[b] + weight * p[lower * 4 + b]) / (sum + weight);
            }
            p = std::move(q);
        }
        return p;
    }
};

// A first-order window of one site type.
struct WindowCounts {
    int offset, length;
    std::vector<double> first;  // [base] at position 0
    std::vector<double> pairs;  // [position][previous][base]
    long sites = 0;

    WindowCounts(int off, int len) : offset(off), length(len), first(4, 0.0), pairs(static_cast<std::size_t>(len) * 16, 0.0) {}

    void add(const std::vector<std::uint8_t>& s, long anchor) {
        ++sites;
        long n = static_cast<long>(s.size());
        int prev = 4;
        for (int k = 0; k < length; ++k) {
            long j = anchor + offset + k;
            int b = j >= 0 && j < n ? s[j] : 4;
            if (b < 4 && k == 0) first[b] += 1;
            // Windows may run past the sequence ends or over unknown bases. Such positions are
            // skipped by the same rule that site_score applies, so counts and later scores cover
            // the same pairs.
            if (b < 4 && k > 0 && prev < 4) pairs[(k * 4 + prev) * 4 + b] += 1;
            prev = b;
        }
    }

    SiteModel model(double pseudo, const std::vector<double>& bg0, const std::vector<double>& bg1) const {
        SiteModel m;
        m.offset = offset;
        m.length = length;
        m.log_odds.assign(static_cast<std::size_t>(length) * 16, 0.0f);
        double total = first[0] + first[1] + first[2] + first[3];
        for (int b = 0; b < 4; ++b) {
            // With no sites counted the ratio is the background itself and the log-odds come to 0,
            // so an unseen window is neutral.
            float v = static_cast<float>(std::log((first[b] + pseudo * bg0[b]) / (total + pseudo)) - std::log(bg0[b]));
            // The first position has no base before it. Its value is copied to all four rows, so a
            // lookup gives the same result for any previous base.
            for (int prev = 0; prev < 4; ++prev) m.log_odds[prev * 4 + b] = v;
        }
        for (int k = 1; k < length; ++k)
            for (int prev = 0; prev < 4; ++prev) {
                // From here on each row is a conditional distribution given the previous base,
                // compared with the first-order background for that same base.
                const double* c = &pairs[(k * 4 + prev) * 4];
                double sum = c[0] + c[1] + c[2] + c[3];
                for (int b = 0; b < 4; ++b) {
                    double bg = bg1[prev * 4 + b];
                    m.log_odds[(k * 4 + prev) * 4 + b] =
                        static_cast<float>(std::log((c[b] + pseudo * bg) / (sum + pseudo)) - std::log(bg));
                }
            }
        return m;
    }
};

// Smoothed histogram: each length spreads as a Gaussian of width 10 % of
// it (at least 8 bases); a little geometric mass keeps every length
// possible; beyond the table, a geometric tail.
LengthModel length_model(const std::vector<long>& lengths, long table) {
    LengthModel m;
    std::vector<double> density(table, 0.0);
    double mean = 0;
    for (long L : lengths) mean += static_cast<double>(L);
    // The mean feeds both the geometric floor and the tail, so an exon type without examples still
    // gets a usable model around 200 bases.
    mean = lengths.empty() ? 200 : mean / static_cast<double>(lengths.size());
    for (long L : lengths) {
        double width = std::max(8.0, 0.1 * static_cast<double>(L));
        // Four widths on either side hold nearly all of the Gaussian. A length of 300 has width 30
        // and touches 180 to 420; a length of 50 has the minimum width 8 and touches 18 to 82.
        long lo = std::max(0L, static_cast<long>(L - 4 * width)), hi = std::min(table - 1, static_cast<long>(L + 4 * width));
        // Dividing by the number of lengths as well gives each example an equal share of a total
        // near 1.
        double norm = 1.0 / (width * std::sqrt(2 * M_PI) * static_cast<double>(lengths.size()));
        for (long x = lo; x <= hi; ++x) {
            double z = (static_cast<double>(x) - static_cast<double>(L)) / width;
            density[x] += norm * std::exp(-0.5 * z * z);
        }
    }
    const double floor_share = 0.02;
    m.log_p.resize(table);
    for (long x = 0; x < table; ++x) {
        double geometric = std::exp(-static_cast<double>(x) / mean) / mean;
        // The 2 % geometric share keeps the logarithm's argument above zero at lengths that no
        // example comes near.
        m.log_p[x] = static_cast<float>(std::log((1 - floor_share) * density[x] + floor_share * geometric));
    }
    // Log probability of going on by one more base past the table; a mean of 200 gives log(0.995).
    // The lower limit of 50 keeps the tail from falling off too steeply.
    m.tail_log_stay = static_cast<float>(std::log1p(-1.0 / std::max(50.0, mean)));
    return m;
}

bool inside(const std::vector<Interval>& regions, long begin, long end) {
    // Intervals are half-open, so regions that merely touch do not overlap: [10, 20) and [20, 30)
    // are apart.
    for (const auto& r : regions)
        if (begin < r.end && r.begin < end) return true;
    return false;
}

}  // namespace

// Returns false with a message in `error` when the input is too small or unusable. `model` is then
// untouched, but `rep` already holds the counts gathered so far.
bool train_model(const std::vector<TrainingSequence>& sequences, const TrainOptions& o, Model& model,
                 TrainReport& rep, std::string& error) {
    rep = TrainReport{};
    const int K = o.order;
    const std::size_t mask = (std::size_t{1} << (2 * K)) - 1;
    ContextCounts coding[3] = {ContextCounts(K), ContextCounts(K), ContextCounts(K)};
    ContextCounts noncoding(K);
    WindowCounts acceptor(o.acceptor_offset, o.acceptor_length), donor(o.donor_offset, o.donor_length),
        start(o.start_offset, o.start_length), stop(o.stop_offset, o.stop_length);
    std::vector<long> single, initial, internal, terminal, introns;
    double intergenic_bases = 0;
    std::set<std::string> spliced_seen;
    std::set<std::tuple<bool, long, int>> sites_seen;  // strand, anchor, site type
    std::set<std::tuple<bool, long, long, int>> exons_seen;

    for (const TrainingSequence& ts : sequences) {
        const std::vector<std::uint8_t> fwd = encode(ts.sequence), rev = reverse_complement(fwd);
        const long n = static_cast<long>(fwd.size());
        std::vector<bool> background(n, true);  // counted as non-coding DNA
        for (const auto& r : ts.excluded)
            for (long j = std::max(0L, r.begin); j < std::min(n, r.end); ++j) background[j] = false;
        long genes_here = 0, gene_span = 0;
        std::vector<Interval> used_spans;
        for (const TrainingCds& cds : ts.cds) {
            ++rep.cds;
            long lo = n, hi = 0;
            for (const auto& p : cds.parts) {
                lo = std::min(lo, p.begin);
                hi = std::max(hi, p.end);
            }
            for (const auto& p : cds.parts)  // coding DNA of any kind is not background
                for (long j = std::max(0L, p.begin - 3); j < std::min(n, p.end + 3); ++j) background[j] = false;
            // This and the following checks stop at the first reason that applies, so a rejected
            // CDS is counted under one heading. The background was masked before them, so rejected
            // coding DNA stays out of it too.
            if (cds.pseudo) { ++rep.pseudo; continue; }
            if (inside(ts.excluded, lo, hi)) { ++rep.held_out; continue; }
            if (cds.partial) { ++rep.partial; continue; }
            // Parts on the gene's own strand, in its own coordinates.
            std::vector<Interval> own;
            bool in_range = true;
            for (const auto& p : cds.parts) {
                if (p.begin < 0 || p.end > n || p.begin >= p.end) in_range = false;
                // Mirrors a half-open interval onto the reverse strand: with n = 100, [10, 25)
                // becomes [75, 90). Parts are not sorted here, so they must be listed in the order
                // in which they are translated.
                own.push_back(cds.reverse ? Interval{n - p.end, n - p.begin} : p);
            }
            // Has to come before the splicing loop, which reads s[j] without a bounds check.
            if (!in_range || own.empty()) { ++rep.bad_length; continue; }
            const std::vector<std::uint8_t>& s = cds.reverse ? rev : fwd;
            std::string spliced;
            bool unknown = false;
            for (const auto& p : own)
                for (long j = p.begin; j < p.end; ++j) {
                    unknown |= s[j] > 3;
                    // The mask keeps the index within the four letters for an unknown code too; a
                    // CDS with such a base is dropped right after the loop.
                    spliced += "ACGT"[s[j] & 3];
                }
            if (unknown) { ++rep.unknown_bases; continue; }
            // Six bases are the least that can hold a start and a stop codon, and the checks below
            // rely on that length.
            if (spliced.size() % 3 != 0 || spliced.size() < 6) { ++rep.bad_length; continue; }
            if (spliced.compare(0, 3, "ATG") != 0) { ++rep.bad_start; continue; }
            auto is_stop = [&](std::size_t j) {
                std::string c = spliced.substr(j, 3);
                return c == "TAA" || c == "TAG" || c == "TGA";
            };
            if (!is_stop(spliced.size() - 3)) { ++rep.bad_stop; continue; }
            bool stop_inside = false;
            // Stepping by codons and ending before the last one leaves the closing stop out of the
            // test.
            for (std::size_t j = 0; j + 3 < spliced.size(); j += 3) stop_inside |= is_stop(j);
            if (stop_inside) { ++rep.internal_stop; continue; }
            bool splice_ok = true;
            for (std::size_t k = 0; k + 1 < own.size(); ++k) {
                long a = own[k].end, b = own[k + 1].begin;  // the intron [a, b)
                // Codes 0 to 3 stand for A, C, G and T, so this asks for GT or GC at the start of
                // the intron and AG at its end. The length test comes first and also rejects parts
                // out of order, whose gap is negative, before any base is read.
                splice_ok = splice_ok && b - a >= 20 && s[a] == 2 && (s[a + 1] == 3 || s[a + 1] == 1) && s[b - 2] == 0 &&
                            s[b - 1] == 2;
            }
            if (!splice_ok) { ++rep.bad_splice; continue; }
            // Identical coding sequences count once over the whole input, so repeated copies do
            // not weigh more. Coming last, the test compares with CDS that passed every other
            // check.
            if (!spliced_seen.insert(spliced).second) { ++rep.duplicates; continue; }
            ++rep.used;
            ++genes_here;
            gene_span += hi - lo;
            used_spans.push_back({lo, hi});

            // Coding contexts inside the spliced CDS, its stop codon left out.
            std::size_t context = 0;
            // The context runs on across exon junctions, as the spliced codons do. The first K
            // bases just fill it: a CDS of 12 bases at order 5 counts bases 5 to 8, since 9 to 11
            // are the stop codon.
            for (std::size_t j = 0; j + 3 < spliced.size(); ++j) {
                int b = base_code(spliced[j]);
                if (static_cast<long>(j) >= K) {
                    // The spliced sequence starts at the ATG, so j % 3 is the position within the
                    // codon and picks one of the three tables.
                    coding[j % 3].add(context, b);
                    ++rep.coding_bases;
                }
                context = ((context << 2) | static_cast<std::size_t>(b)) & mask;
            }
            auto site = [&](WindowCounts& w, long anchor, int type) {
                if (sites_seen.insert({cds.reverse, anchor, type}).second) w.add(s, anchor);
            };
            // Anchors on the gene's own strand: the first base of the start codon, the first base
            // of the stop codon, the first base of an intron for a donor, and the first base of
            // the following exon for an acceptor. Scoring must use the same anchors for the window
            // offsets to fit.
            site(start, own.front().begin, 0);
            site(stop, own.back().end - 3, 1);
            for (std::size_t k = 0; k + 1 < own.size(); ++k) {
                site(donor, own[k].end, 2);
                site(acceptor, own[k + 1].begin, 3);
                introns.push_back(own[k + 1].begin - own[k].end);
            }
            ++rep.genes;
            rep.introns += static_cast<long>(own.size()) - 1;
            auto exon = [&](std::vector<long>& into, const Interval& p, int type) {
                if (exons_seen.insert({cds.reverse, p.begin, p.end, type}).second) into.push_back(p.end - p.begin);
            };
            // The four exon types get separate length models, so a gene in one piece does not
            // influence the lengths of first or last exons.
            if (own.size() == 1) {
                ++rep.single;
                exon(single, own[0], 0);
            } else {
                exon(initial, own.front(), 1);
                exon(terminal, own.back(), 3);
                for (std::size_t k = 1; k + 1 < own.size(); ++k) exon(internal, own[k], 2);
            }
        }
        // Non-coding DNA on both strands: every base whose window of K + 1
        // bases is background.
        for (int strand = 0; strand < 2; ++strand) {
            const std::vector<std::uint8_t>& s = strand ? rev : fwd;
            std::size_t context = 0;
            long run = 0;
            for (long j = 0; j < n; ++j) {
                // The mask is kept in forward coordinates, so a position on the reverse strand is
                // mirrored before the lookup.
                long forward_j = strand ? n - 1 - j : j;
                if (s[j] > 3 || !background[forward_j]) {
                    // Resetting the run is enough. By the time K further bases have been read, the
                    // mask has shifted every older base out of the context.
                    run = 0;
                    continue;
                }
                if (run >= K) {
                    noncoding.add(context, s[j]);
                    ++rep.noncoding_bases;
                }
                context = ((context << 2) | s[j]) & mask;
                ++run;
            }
        }
        // A sequence that gave no usable gene says nothing about the distance between genes, so
        // its length is left out of the intergenic estimate.
        if (genes_here > 0) {
            long excluded = 0;
            for (const auto& r : ts.excluded) excluded += std::max(0L, std::min(n, r.end) - std::max(0L, r.begin));
            intergenic_bases += static_cast<double>(std::max(0L, n - excluded - gene_span));
        }
    }

    if (rep.cds == 0) {
        error = "no CDS features in the input";
        return false;
    }
    if (rep.used == 0) {
        error = "no usable CDS (" + std::to_string(rep.cds) + " read: " + std::to_string(rep.pseudo) + " pseudogenes, " +
                std::to_string(rep.held_out) + " held out, " + std::to_string(rep.partial) + " partial, " +
                std::to_string(rep.bad_length) + " not a multiple of 3, " + std::to_string(rep.bad_start) +
                " without ATG, " + std::to_string(rep.bad_stop) + " without a stop, " + std::to_string(rep.internal_stop) +
                " with an internal stop, " + std::to_string(rep.bad_splice) + " with bad splice sites, " +
                std::to_string(rep.unknown_bases) + " with unknown bases)";
        return false;
    }
    // Three codon positions times 4^(K + 1) table cells, or one coding base per cell on average.
    // Order 5 needs 3 * 4096 = 12288.
    const long needed = 3L << (2 * (K + 1));
    if (rep.coding_bases < needed) {
        error = "too few genes for order " + std::to_string(K) + ": " + std::to_string(rep.coding_bases) +
                " coding bases in " + std::to_string(rep.used) + " CDS, at least " + std::to_string(needed) +
                " needed (ask for a lower order)";
        return false;
    }
    if (rep.introns < 10) {
        error = "too few introns for the splice site models: " + std::to_string(rep.introns) + " (at least 10)";
        return false;
    }
    // The background has a single table, so a third of the coding requirement is enough: 4096
    // bases at order 5.
    if (rep.noncoding_bases < (1L << (2 * (K + 1)))) {
        error = "too little non-coding DNA for order " + std::to_string(K);
        return false;
    }

    Model m;
    m.order = K;
    std::vector<double> nc = noncoding.probabilities(o.context_weight);
    m.coding.resize(3 * nc.size());
    for (int p = 0; p < 3; ++p) {
        std::vector<double> c = coding[p].probabilities(o.context_weight);
        // Stored by codon position, then context, then base. A positive value means the base is
        // likelier in coding DNA at that position than in the background.
        for (std::size_t k = 0; k < nc.size(); ++k)
            m.coding[p * nc.size() + k] = static_cast<float>(std::log(c[k]) - std::log(nc[k]));
    }
    // Reuses the two lowest tables of the background counts to get its first-order probabilities
    // for the site windows. This needs K to be at least 1, as order 0 has no second table.
    ContextCounts low(1);
    low.counts[0] = noncoding.counts[0];
    low.counts[1] = noncoding.counts[1];
    std::vector<double> bg1 = low.probabilities(o.context_weight);
    double total0 = 0;
    for (double v : noncoding.counts[0]) total0 += v;
    std::vector<double> bg0(4);
    // Same smoothing as order 0 in probabilities(), so the zero- and first-order backgrounds rest
    // on the same base frequencies.
    for (int b = 0; b < 4; ++b) bg0[b] = (noncoding.counts[0][b] + 1) / (total0 + 4);
    m.acceptor = acceptor.model(o.site_pseudocounts, bg0, bg1);
    m.donor = donor.model(o.site_pseudocounts, bg0, bg1);
    m.start = start.model(o.site_pseudocounts, bg0, bg1);
    m.stop = stop.model(o.site_pseudocounts, bg0, bg1);
    rep.acceptors = acceptor.sites;
    rep.donors = donor.sites;

    // The second argument is the table size in bases; it also bounds the memory, and longer exons
    // fall to the geometric tail.
    m.single = length_model(single, 6000);
    m.initial = length_model(initial, 3000);
    m.internal = length_model(internal, 3000);
    m.terminal = length_model(terminal, 4000);
    double intron_sum = 0;
    long shortest = 1000000;
    for (long L : introns) {
        intron_sum += static_cast<double>(L);
        shortest = std::min(shortest, L);
    }
    // Kept between 20, the shortest intron the splice check accepts, and 60, so that a training
    // set of long introns does not rule out shorter ones. A shortest intron of 75 gives 60.
    m.intron_min = static_cast<int>(std::clamp(shortest, 20L, 60L));
    // The mean stays at least 10 above the minimum, so the difference between the two is positive.
    m.intron_mean = std::max(intron_sum / static_cast<double>(introns.size()), m.intron_min + 10.0);
    // A positive option overrides the estimate. Otherwise the bases between genes are shared among
    // genes + 1 gaps, as a sequence with g separate genes has g + 1 stretches around them, with
    // 1000 as the least.
    m.intergenic_mean = o.intergenic_mean > 0 ? o.intergenic_mean
                                              : std::max(1000.0, intergenic_bases / static_cast<double>(rep.genes + 1));
    // One is added for each outcome, so a set without single-exon genes does not make them
    // impossible: 0 of 10 gives 1 / 12, about 0.08.
    m.p_single = std::clamp(static_cast<double>(rep.single + 1) / static_cast<double>(rep.genes + 2), 0.01, 0.99);
    long multi = rep.genes - rep.single;
    // Chance that the exon after an intron is the last one. Each gene with introns ends once, so
    // 10 such genes with 40 introns give 11 / 42, about 0.26.
    m.p_terminal = std::clamp(static_cast<double>(multi + 1) / static_cast<double>(rep.introns + 2), 0.01, 1.0);
    long longest = 0;
    for (auto* v : {&single, &initial, &internal, &terminal})
        for (long L : *v) longest = std::max(longest, L);
    // Allows twice the longest exon seen, within fixed limits: a longest exon of 1000 gives 3000,
    // one of 4000 gives 8000.
    m.exon_max = static_cast<int>(std::clamp(2 * longest, 3000L, 30000L));
    // These settings are passed through from the options and not estimated from the data.
    m.coding_weight = o.coding_weight;
    m.site_weight = o.site_weight;
    m.exon_bonus = o.exon_bonus;
    m.partial_log_p = o.partial_log_p;
    model = std::move(m);
    return true;
}

}  // namespace extended
