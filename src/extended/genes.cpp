#include "extended/genes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>

#include "extended/scoring.h"

namespace extended {
namespace {

constexpr double kNone = -1e300;
enum : std::uint8_t { A = 0, C = 1, G = 2, T = 3 };

// One exon of a parse, linked to the exon before it.
struct Record {
    std::int32_t left, right;  // forward boundaries
    std::int32_t prev;         // the record before, -1 at the sequence start
    std::uint8_t flags;
    std::uint8_t frame;
    double value;   // the parse's score up to the exon's right end
    double source;  // its score just before the exon
};
enum : std::uint8_t {
    kForward = 1,
    kLeftCodon = 2,   // a start (forward) or stop (reverse) codon at the left end
    kRightCodon = 4,  // a stop (forward) or start (reverse) codon at the right end
    kOpens = 8,       // the first exon of its gene in forward order
};

// A state of geometric length: its value at boundary i is adj + i * log_stay.
// An entry counts once it is `min_length` boundaries old; an entry that
// cannot beat the one before it is never kept.
struct GeometricState {
    struct Pending {
        long pos;
        double adj;
        std::int32_t rec;
    };
    double adj = kNone;
    std::int32_t rec = -1;
    std::deque<Pending> pending;

    bool improves(double a) const { return a > (pending.empty() ? adj : pending.back().adj); }
    void ripen(long i, long min_length) {
        while (!pending.empty() && pending.front().pos + min_length <= i) {
            adj = pending.front().adj;
            rec = pending.front().rec;
            pending.pop_front();
        }
    }
};

// A site where an exon may begin, with the best parse up to it for each
// phase (bases of the open codon before it: forward; after it: reverse).
struct PhasedSite {
    long pos;
    float site;
    bool cut;  // the sequence start, not a site
    double val[3];
    std::int32_t rec[3];
};

// A start codon (forward) or a stop codon (reverse): a gene begins there.
struct CodonSite {
    long pos = -1;
    float site = 0;
    double val = kNone;
    std::int32_t rec = -1;
};

template <class Site>
typename std::vector<Site>::const_iterator first_at(const std::vector<Site>& sites, long lo) {
    return std::lower_bound(sites.begin(), sites.end(), lo, [](const Site& s, long p) { return s.pos < p; });
}

int mod3(long v) { return static_cast<int>(((v % 3) + 3) % 3); }

class Search {
public:
    Search(const std::string& sequence, const Model& m, const Hints& hints, const PredictOptions& options)
        : model_(m), x_(encode(sequence)), y_(reverse_complement(x_)), n_(static_cast<long>(x_.size())),
          sums_(coding_sums(m, x_)), partial_(options.partial), reverse_(options.reverse) {
        if (!hints.empty()) hints_ = std::make_unique<HintTable>(hints, n_);
        stay_n_ = std::log1p(-1.0 / std::max(2.0, m.intergenic_mean));
        enter_ = std::log(1.0 / std::max(2.0, m.intergenic_mean)) + std::log(0.5);
        double excess = std::max(2.0, m.intron_mean - m.intron_min);
        stay_i_ = std::log1p(-1.0 / excess);
        exit_i_ = std::log(1.0 / excess);
        single_ = std::log(m.p_single);
        multi_ = std::log1p(-m.p_single);
        terminal_ = std::log(m.p_terminal);
        internal_ = m.p_terminal < 1 ? std::log1p(-m.p_terminal) : kNone;
        sw_ = options.sites ? static_cast<float>(m.site_weight) : 0.0f;
        if (!options.lengths) {
            flat_ = {geometric(m.single), geometric(m.initial), geometric(m.internal), geometric(m.terminal)};
            single_len_ = &flat_[0];
            initial_len_ = &flat_[1];
            internal_len_ = &flat_[2];
            terminal_len_ = &flat_[3];
        }
    }

    std::vector<Gene> run() {
        begin();
        for (long i = 0; i <= n_; ++i) step(i);
        return genes();
    }

private:
    const Model& model_;
    std::vector<std::uint8_t> x_, y_;
    long n_;
    CodingSums sums_;
    std::unique_ptr<HintTable> hints_;  // none without evidence
    double stay_n_, enter_, stay_i_, exit_i_, single_, multi_, terminal_, internal_;
    float sw_;
    bool partial_, reverse_;
    // The exon length models in use: the model's, or geometric ones in flat_.
    std::vector<LengthModel> flat_;
    const LengthModel* single_len_ = &model_.single;
    const LengthModel* initial_len_ = &model_.initial;
    const LengthModel* internal_len_ = &model_.internal;
    const LengthModel* terminal_len_ = &model_.terminal;

    GeometricState intergenic_;
    // Forward introns by phase and the open codon's bases: 0 | 1:T, 1:other | 2:TA, 2:TG, 2:other.
    GeometricState fwd_intron_[6];
    // Reverse introns by the bases of the open codon already read (its 3'
    // end): 0 | 1:A, 1:G, 1:other | 2:AA, 2:AG, 2:GA, 2:other.
    GeometricState rev_intron_[8];
    std::vector<PhasedSite> acceptors_, rev_donors_;
    std::vector<CodonSite> starts_[3];
    long last_stop_[3] = {-1, -1, -1};
    CodonSite last_rev_stop_[3], open_rev_stop_[3];
    std::vector<Record> records_;
    double final_value_ = kNone;
    std::int32_t final_rec_ = -1;

    double coding_bonus(bool forward, int frame, long left, long right) const {
        return hints_ ? hints_->coding(forward, frame, left, right) : 0.0;
    }
    float site_bonus(HintSite kind, bool forward, long boundary) const {
        return hints_ ? static_cast<float>(hints_->site(kind, forward, boundary)) : 0.0f;
    }

    std::uint8_t at(long i) const { return i >= 0 && i < n_ ? x_[i] : 4; }
    bool is(long i, std::uint8_t a, std::uint8_t b, std::uint8_t c) const {
        return at(i) == a && at(i + 1) == b && at(i + 2) == c;
    }
    bool stop_at(long i) const { return is(i, T, A, A) || is(i, T, A, G) || is(i, T, G, A); }
    bool rev_stop_at(long i) const { return is(i, T, T, A) || is(i, C, T, A) || is(i, T, C, A); }

    double value(const GeometricState& s, long i, double stay) const {
        return s.adj <= kNone ? kNone : s.adj + static_cast<double>(i) * stay;
    }

    void offer(GeometricState& s, double stay, const Record& r) {
        double a = r.value - static_cast<double>(r.right) * stay;
        if (!s.improves(a)) return;
        records_.push_back(r);
        s.pending.push_back({r.right, a, static_cast<std::int32_t>(records_.size() - 1)});
    }

    void consider_final(double v, std::int32_t rec) {
        if (v > final_value_) {
            final_value_ = v;
            final_rec_ = rec;
        }
    }

    // A geometric length of the same mean as `lengths` (over its table):
    // log P(L) = log(1/mean) + (L - 1) log(1 - 1/mean), for L >= 1.
    static LengthModel geometric(const LengthModel& lengths) {
        double mass = 0, sum = 0;
        for (std::size_t l = 0; l < lengths.log_p.size(); ++l) {
            double p = std::exp(static_cast<double>(lengths.log_p[l]));
            mass += p;
            sum += p * static_cast<double>(l);
        }
        double mean = std::max(2.0, mass > 0 ? sum / mass : 2.0);
        double stay = std::log1p(-1.0 / mean);
        LengthModel g;
        g.log_p = {static_cast<float>(std::log(1.0 / mean) - stay)};
        g.tail_log_stay = static_cast<float>(stay);
        return g;
    }

    // An exon cut by a sequence end scores as a whole exon of its length
    // would, so that a long stretch without stops is no free exon.
    static float exon_length(const LengthModel* lengths, long length) { return lengths ? lengths->at(length) : 0.0f; }

    // The sequence may begin inside an intron or an exon of either strand.
    void begin() {
        intergenic_.adj = 0;
        if (!partial_) return;
        double partial = model_.partial_log_p;
        PhasedSite cut{0, 0.0f, true, {partial, partial, partial}, {-1, -1, -1}};
        for (int k : {0, 2, 5}) fwd_intron_[k].adj = partial;
        acceptors_.push_back(cut);
        if (!reverse_) return;
        for (int k : {0, 3, 7}) rev_intron_[k].adj = partial;
        rev_donors_.push_back(cut);
    }

    void step(long i) {
        if (i >= 3 && stop_at(i - 3)) forward_gene_end(i);
        if (i >= 3 && stop_at(i - 3)) last_stop_[(i - 3) % 3] = i - 3;
        if (i >= 3 && rev_stop_at(i - 3)) last_rev_stop_[(i - 1) % 3] = open_rev_stop_[(i - 1) % 3];
        if (i >= 3 && at(i) == G && (at(i + 1) == T || at(i + 1) == C)) forward_donor(i);
        if (reverse_ && i >= 3 && at(i) == C && at(i + 1) == T) reverse_acceptor(i);
        if (reverse_ && i >= 3 && is(i - 3, C, A, T)) reverse_gene_end(i);
        if (partial_ && i == n_) cut_ends();
        intergenic_.ripen(i, 0);
        for (auto& s : fwd_intron_) s.ripen(i, model_.intron_min);
        for (auto& s : rev_intron_) s.ripen(i, model_.intron_min);
        if (i == n_) {
            finish();
            return;
        }
        double n_value = value(intergenic_, i, stay_n_);
        if (is(i, A, T, G) && n_value > kNone)
            starts_[i % 3].push_back({i, sw_ * site_score(model_.start, x_, i) + site_bonus(HintSite::start, true, i),
                                      n_value + enter_, intergenic_.rec});
        if (reverse_ && rev_stop_at(i))
            open_rev_stop_[(i + 2) % 3] = {i, sw_ * site_score(model_.stop, y_, n_ - i - 3) +
                                                  site_bonus(HintSite::stop, false, i),
                                           n_value > kNone ? n_value + enter_ : kNone, intergenic_.rec};
        if (i >= 2 && at(i - 2) == A && at(i - 1) == G) forward_acceptor(i);
        if (reverse_ && i >= 2 && (at(i - 2) == A || at(i - 2) == G) && at(i - 1) == C) reverse_donor(i);
    }

    // Reads of the intron states where an exon may begin; a phase whose
    // open codon the exon's first bases would make a stop is left out.
    void forward_acceptor(long c) {
        PhasedSite s{c, sw_ * site_score(model_.acceptor, x_, c) + site_bonus(HintSite::intron_right, true, c), false, {kNone, kNone, kNone}, {-1, -1, -1}};
        std::uint8_t b0 = at(c), b1 = at(c + 1);
        bool stop1 = b0 == A ? (b1 == A || b1 == G) : (b0 == G && b1 == A);  // T + b0 b1
        auto take = [&](int phase, int k, bool allowed) {
            double v = value(fwd_intron_[k], c, stay_i_);
            if (allowed && v > kNone && v + exit_i_ > s.val[phase]) {
                s.val[phase] = v + exit_i_;
                s.rec[phase] = fwd_intron_[k].rec;
            }
        };
        take(0, 0, true);
        take(1, 1, !stop1);
        take(1, 2, true);
        take(2, 3, b0 != A && b0 != G);  // TA + b0
        take(2, 4, b0 != A);             // TG + b0
        take(2, 5, true);
        if (s.val[0] > kNone || s.val[1] > kNone || s.val[2] > kNone) acceptors_.push_back(s);
    }

    void reverse_donor(long c) {
        PhasedSite s{c, sw_ * site_score(model_.donor, y_, n_ - c) + site_bonus(HintSite::intron_right, false, c), false, {kNone, kNone, kNone}, {-1, -1, -1}};
        // The exon's first forward bases are the open codon's 5' bases on
        // the reverse strand: complement of c+1 then c (q = 1), of c (q = 2).
        bool o0_t = at(c + 1) == A, o1_a = at(c) == T, o1_g = at(c) == C;
        bool first_t = at(c) == A;
        auto take = [&](int phase, int k, bool allowed) {
            double v = value(rev_intron_[k], c, stay_i_);
            if (allowed && v > kNone && v + exit_i_ > s.val[phase]) {
                s.val[phase] = v + exit_i_;
                s.rec[phase] = rev_intron_[k].rec;
            }
        };
        take(0, 0, true);
        take(1, 1, !(o0_t && (o1_a || o1_g)));  // T A|G + A
        take(1, 2, !(o0_t && o1_a));            // T A + G
        take(1, 3, true);
        take(2, 4, !first_t);
        take(2, 5, !first_t);
        take(2, 6, !first_t);
        take(2, 7, true);
        if (s.val[0] > kNone || s.val[1] > kNone || s.val[2] > kNone) rev_donors_.push_back(s);
    }

    struct Best {
        double value = kNone;
        double source = 0;
        long left = 0;
        std::int32_t rec = -1;
        std::uint8_t flags = 0;
        void take(double v, double src, long l, std::int32_t r, std::uint8_t f) {
            if (v > value) *this = {v, src, l, r, f};
        }
    };

    // Exons of forward frame f ending at r from the acceptors in [lo, hi].
    void from_acceptors(Best& best, int f, long lo, long hi, long r, long coding_end, const LengthModel* lengths,
                        double transition) const {
        const FrameSums& sums = sums_.forward[f];
        double end_sum = sums.at(coding_end);
        for (auto it = first_at(acceptors_, lo); it != acceptors_.end() && it->pos <= hi; ++it) {
            int phase = mod3(it->pos - f);
            if (it->val[phase] <= kNone) continue;
            double v = it->val[phase] + it->site + (end_sum - sums.at(it->pos)) +
                       exon_length(lengths, r - it->pos) + transition + coding_bonus(true, f, it->pos, r);
            std::uint8_t flags = kForward | (it->rec[phase] < 0 ? kOpens : 0);
            best.take(v, it->val[phase], it->pos, it->rec[phase], flags);
        }
    }

    void from_starts(Best& best, int f, long lo, long hi, long r, long coding_end, const LengthModel* lengths,
                     double transition) const {
        const FrameSums& sums = sums_.forward[f];
        double end_sum = sums.at(coding_end);
        for (auto it = first_at(starts_[f], lo); it != starts_[f].end() && it->pos <= hi; ++it) {
            double v = it->val + it->site + (end_sum - sums.at(it->pos)) +
                       exon_length(lengths, r - it->pos) + transition + coding_bonus(true, f, it->pos, r);
            best.take(v, it->val, it->pos, it->rec, kForward | kLeftCodon | kOpens);
        }
    }

    // Reverse exons of frame h ending at r from the donors in [lo, hi].
    void from_rev_donors(Best& best, int h, long lo, long hi, long r, const LengthModel* lengths,
                         double transition) const {
        const FrameSums& sums = sums_.reverse[h];
        double end_sum = sums.at(r);
        for (auto it = first_at(rev_donors_, lo); it != rev_donors_.end() && it->pos <= hi; ++it) {
            int phase = mod3(2 - h + it->pos);
            if (it->val[phase] <= kNone) continue;
            double v = it->val[phase] + it->site + (end_sum - sums.at(it->pos)) +
                       exon_length(lengths, r - it->pos) + transition + coding_bonus(false, h, it->pos, r);
            best.take(v, it->val[phase], it->pos, it->rec[phase], it->rec[phase] < 0 ? kOpens : 0);
        }
    }

    // The reverse exon from the last in-frame stop codon of frame h to r.
    void from_rev_stop(Best& best, int h, long r, long min_length, const LengthModel* lengths,
                       double transition) const {
        const CodonSite& s = last_rev_stop_[h];
        if (s.pos < 0 || s.val <= kNone || r - s.pos < min_length || r - s.pos > model_.exon_max) return;
        const FrameSums& sums = sums_.reverse[h];
        double v = s.val + s.site + (sums.at(r) - sums.at(s.pos + 3)) + exon_length(lengths, r - s.pos) +
                   transition + coding_bonus(false, h, s.pos, r);
        best.take(v, s.val, s.pos, s.rec, kLeftCodon | kOpens);
    }

    long lowest(long last_stop, long r) const { return std::max(last_stop + 1, r - model_.exon_max); }

    Record record(const Best& b, long right, int frame, std::uint8_t flags, double v) const {
        return Record{static_cast<std::int32_t>(b.left), static_cast<std::int32_t>(right), b.rec,
                      static_cast<std::uint8_t>(b.flags | flags), static_cast<std::uint8_t>(frame), v, b.source};
    }

    // A forward stop codon ending at b: terminal and single exons.
    void forward_gene_end(long b) {
        int f = static_cast<int>((b - 3) % 3);
        long lo = lowest(last_stop_[f], b);
        Best best;
        from_acceptors(best, f, lo, b - 3, b, b - 3, terminal_len_, terminal_);
        from_starts(best, f, lo, b - 6, b, b - 3, single_len_, single_);
        if (best.value <= kNone) return;
        double v = best.value + sw_ * site_score(model_.stop, x_, b - 3) + site_bonus(HintSite::stop, true, b) +
                   model_.exon_bonus;
        offer(intergenic_, stay_n_, record(best, b, f, kRightCodon, v));
    }

    void forward_donor(long d) {
        float site = sw_ * site_score(model_.donor, x_, d) + site_bonus(HintSite::intron_left, true, d);
        for (int f = 0; f < 3; ++f) {
            long lo = lowest(last_stop_[f], d);
            Best best;
            from_acceptors(best, f, lo, d - 3, d, d, internal_len_, internal_);
            from_starts(best, f, lo, d - 3, d, d, initial_len_, multi_);
            if (best.value <= kNone) continue;
            int phase = mod3(d - f);
            int k = phase == 0 ? 0
                    : phase == 1 ? (at(d - 1) == T ? 1 : 2)
                                 : (at(d - 2) == T && at(d - 1) == A ? 3 : at(d - 2) == T && at(d - 1) == G ? 4 : 5);
            double v = best.value + site + model_.exon_bonus;
            offer(fwd_intron_[k], stay_i_, record(best, d, f, 0, v));
        }
    }

    void reverse_acceptor(long e) {
        float site = sw_ * site_score(model_.acceptor, y_, n_ - e) + site_bonus(HintSite::intron_left, false, e);
        for (int h = 0; h < 3; ++h) {
            long lo = lowest(last_rev_stop_[h].pos, e);
            Best best;
            from_rev_donors(best, h, lo, e - 3, e, internal_len_, internal_);
            from_rev_stop(best, h, e, 3, terminal_len_, multi_ + terminal_);
            if (best.value <= kNone) continue;
            int q = mod3(e + 2 - h);
            // The open codon's 3' bases on the reverse strand: complements of e-1 (and e-2).
            std::uint8_t o1 = at(e - 1), o2 = at(e - 2);
            int k = q == 0   ? 0
                    : q == 1 ? (o1 == T ? 1 : o1 == C ? 2 : 3)
                             : (o1 == T && o2 == T ? 4 : o1 == T && o2 == C ? 5 : o1 == C && o2 == T ? 6 : 7);
            double v = best.value + site + model_.exon_bonus;
            offer(rev_intron_[k], stay_i_, record(best, e, h, 0, v));
        }
    }

    // CAT ending at r: the start codon of a reverse gene.
    void reverse_gene_end(long r) {
        int h = static_cast<int>((r - 1) % 3);
        long lo = lowest(last_rev_stop_[h].pos, r);
        Best best;
        from_rev_donors(best, h, lo, r - 3, r, initial_len_, 0.0);
        from_rev_stop(best, h, r, 6, single_len_, single_);
        if (best.value <= kNone) return;
        double v = best.value + sw_ * site_score(model_.start, y_, n_ - r) + site_bonus(HintSite::start, false, r) +
                   model_.exon_bonus;
        offer(intergenic_, stay_n_, record(best, r, h, kRightCodon, v));
    }

    // Exons cut by the sequence end.
    void cut_ends() {
        double partial = model_.partial_log_p + model_.exon_bonus;
        for (int f = 0; f < 3; ++f) {
            long lo = lowest(last_stop_[f], n_);
            Best best;
            from_acceptors(best, f, lo, n_ - 1, n_, n_, internal_len_, 0.0);
            from_starts(best, f, lo, n_ - 3, n_, n_, initial_len_, 0.0);
            if (best.value > kNone) keep_final(record(best, n_, f, 0, best.value + partial));
        }
        for (int h = 0; h < 3; ++h) {
            long lo = lowest(last_rev_stop_[h].pos, n_);
            Best best;
            from_rev_donors(best, h, lo, n_ - 1, n_, internal_len_, 0.0);
            from_rev_stop(best, h, n_, 3, terminal_len_, 0.0);
            if (best.value > kNone) keep_final(record(best, n_, h, 0, best.value + partial));
        }
    }

    void keep_final(const Record& r) {
        if (r.value <= final_value_) return;
        records_.push_back(r);
        consider_final(r.value, static_cast<std::int32_t>(records_.size() - 1));
    }

    // The end of the sequence: in intergenic DNA, or inside an intron.
    void finish() {
        consider_final(value(intergenic_, n_, stay_n_), intergenic_.rec);
        if (!partial_) return;
        auto end_in = [&](GeometricState& s) {
            s.ripen(n_, 0);
            double v = value(s, n_, stay_i_);
            if (v > kNone) consider_final(v + model_.partial_log_p, s.rec);
        };
        for (auto& s : fwd_intron_) end_in(s);
        for (auto& s : rev_intron_) end_in(s);
    }

    std::vector<Gene> genes() const {
        std::vector<const Record*> chain;
        for (std::int32_t r = final_rec_; r >= 0; r = records_[r].prev) chain.push_back(&records_[r]);
        std::reverse(chain.begin(), chain.end());
        std::vector<Gene> out;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const Record& r = *chain[k];
            bool forward = r.flags & kForward;
            if ((r.flags & kOpens) || out.empty()) {
                Gene g;
                g.strand = forward ? '+' : '-';
                g.score = -r.source;
                if (forward) g.has_start = r.flags & kLeftCodon;
                else g.has_stop = r.flags & kLeftCodon;
                out.push_back(g);
            }
            Gene& g = out.back();
            int pos = forward ? mod3(r.left - r.frame) : mod3(r.frame - r.right + 1);
            Exon exon{r.left + 1L, static_cast<long>(r.right), (3 - pos) % 3, 0.0};
            if (hints_ && r.right > r.left)
                exon.support = static_cast<double>(hints_->covered(forward, r.frame, r.left, r.right)) /
                               static_cast<double>(r.right - r.left);
            if (!g.exons.empty())
                g.intron_supported.push_back(hints_ && hints_->has_intron(forward, g.exons.back().last, r.left));
            g.exons.push_back(exon);
            bool last = k + 1 == chain.size() || (chain[k + 1]->flags & kOpens);
            if (last) {
                g.score += r.value;
                if (forward) g.has_stop = r.flags & kRightCodon;
                else g.has_start = r.flags & kRightCodon;
            }
        }
        return out;
    }
};

}  // namespace

std::vector<Gene> predict_genes(const std::string& sequence, const Model& model) {
    return predict_genes(sequence, model, Hints{});
}

std::vector<Gene> predict_genes(const std::string& sequence, const Model& model, const Hints& hints,
                                const PredictOptions& options) {
    if (sequence.empty()) return {};
    return Search(sequence, model, hints, options).run();
}

}  // namespace extended
