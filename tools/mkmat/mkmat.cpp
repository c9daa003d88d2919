// orvellacite-mkmat: builds the splice-site matrices accep.mat and
// donor.mat from the CDS joins of annotated GenBank or EMBL entries.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "common/annotated.h"
#include "common/atomic_file.h"
#include "common/cleanup.h"
#include "common/cli.h"
#include "sequence/flatfile.h"
#include "sequence/translate.h"

namespace {

// Printed on its own line after an argument error, so it stays one line long; the full text is in
// kHelp.
const char* kUsage = "usage: orvellacite-mkmat [options] FLATFILE...\n";

// The defaults, ranges and letter positions quoted here are typed by hand. A change to the initial
// values in Options, the limits in parse_options or the window offsets has to be repeated in this
// text.
const char* kHelp =
    "\n"
    "Builds the two splice-site matrices of the analysis from annotated genes:\n"
    "every CDS written as a join gives, at each intron, a donor site (the end of\n"
    "the exon before it) and an acceptor site (the start of the exon after it).\n"
    "The matrices count the bases at each position of a window laid over all\n"
    "those sites; the analysis keeps a candidate AG (acceptor) or GT/GC (donor)\n"
    "whose window scores at least the cut-off on a 0-100 scale, where 0 is the\n"
    "poorest and 100 the best window the counts allow. Counts from the genes of\n"
    "the organism you study fit it best; a lower cut-off finds more real sites\n"
    "and more false ones.\n"
    "\n"
    "The window placement is fixed by the analysis: an acceptor window starts\n"
    "20 bases before the first base of the exon (AG at its letters 19 and 20),\n"
    "a donor window 11 bases before the last base of the exon (GT or GC at its\n"
    "letters 13 and 14). CDS on the reverse strand (complement) are read on that\n"
    "strand. Left out: pseudogenes (/pseudo, /pseudogene, no translation or a\n"
    "translation with a stop), joins with parts in other entries, sites without\n"
    "AG or GT/GC (non-canonical), sites at a partial end (< or >), windows that\n"
    "run past an end of the sequence or hold a letter other than A, C, G, T,\n"
    "and second copies of a site (the same 100 bases around it).\n"
    "\n"
    "Options:\n"
    "  --accep FILE            acceptor matrix to write (default accep.mat)\n"
    "  --donor FILE            donor matrix to write (default donor.mat)\n"
    "  --acceptor-length L     acceptor window length, 21 to 30 (default 24)\n"
    "  --donor-length L        donor window length, 15 to 30 (default 20)\n"
    "  --acceptor-cutoff N     acceptor cut-off, 0 to 100 (default 74)\n"
    "  --donor-cutoff N        donor cut-off, 0 to 100 (default 78)\n"
    "  --holdout FILE          genes to leave out, ENTRY:GENE or ENTRY a line\n"
    "  -h, --help              this text\n"
    "  --version               the version\n"
    "\n"
    "Reports the sites used and left out, and for each cut-off the share of the\n"
    "training sites and of all AG or GT/GC places on the genes' strands\n"
    "that it accepts. Exit status 0 on success, 1 when a file cannot be read or\n"
    "written or no site is found, 2 on bad arguments.\n";

// Settings of one site kind. `offset` doubles as the mark of the kind: matrix_text and
// candidate_windows take 20 to mean acceptor and anything else donor, so the two offsets must stay
// different and the acceptor's must stay 20.
struct Kind {
    const char* name;     // "acceptor", "donor"
    std::string path;     // file to write
    int length;           // window length
    int offset;           // window start before the site base (20 or 11)
    int cutoff;
};

// The initial values are the defaults. Path, length and cut-off can be changed on the command
// line; the offset cannot, because the analysis fixes the window placement.
struct Options {
    Kind acceptor{"acceptor", "accep.mat", 24, 20, 74};
    Kind donor{"donor", "donor.mat", 20, 11, 78};
    std::string holdout;
    std::vector<std::string> files;
};

// Returns 0 when the run can start, 2 after a bad argument, and -1 when help or version was asked
// for and there is nothing left to do.
int parse_options(int argc, char** argv, Options& o) {
    cli::Args args{"orvellacite-mkmat", argc, argv};
    while (args.next()) {
        const std::string& a = args.arg;
        bool ok = true;
        if (args.help(kUsage, kHelp)) return -1;
        if (args.version()) return -1;
        if (a == "--accep") ok = args.value(o.acceptor.path);
        else if (a == "--donor") ok = args.value(o.donor.path);
        else if (a == "--acceptor-length") ok = args.integer(21, 30, o.acceptor.length);
        else if (a == "--donor-length") ok = args.integer(15, 30, o.donor.length);
        else if (a == "--acceptor-cutoff") ok = args.integer(0, 100, o.acceptor.cutoff);
        else if (a == "--donor-cutoff") ok = args.integer(0, 100, o.donor.cutoff);
        else if (a == "--holdout") ok = args.value(o.holdout);
        else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "orvellacite-mkmat: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        } else o.files.push_back(a);
        if (!ok) return 2;
    }
    if (o.files.empty()) {
        std::fprintf(stderr, "orvellacite-mkmat: no flat file given\n%s", kUsage);
        return 2;
    }
    return 0;
}

// The same index is used for the counts, the weights and the printed rows, so a new order here
// changes the matrix file. Any other letter, lower case included, gives -1, which must not be used
// as an index.
int base_index(char c) {  // order of the matrix rows: A, T, G, C
    switch (c) {
        case 'A': return 0;
        case 'T': return 1;
        case 'G': return 2;
        case 'C': return 3;
        default: return -1;
    }
}

// Each site that run looks at raises exactly one of these counters. `windows` holds one string per
// used site, and `seen` receives a site only after it has passed the other tests.
struct Tally {
    long used = 0, non_canonical = 0, partial = 0, near_end = 0, not_base = 0, duplicate = 0;
    std::vector<std::string> windows;
    std::set<std::string> seen;  // 100 bases around each site used
};

// Fisher's exact test as the analysis computes it: one-sided, toward the
// side of the expected count on which the observed table lies.
double fisher(int a, int b, int c, int d) {
    // The table's margins stay fixed while x, the value in the first cell, varies. For the table
    // 4, 0, 1, 3 the expected first cell is 4 * 5 / 8 = 2.5, so the upper side is summed; only x =
    // 4 is as rare as the observed table, and the result is 5/70, about 0.071.
    int nab = a + b, ncd = c + d, nac = a + c, nbd = b + d, n = a + b + c + d;
    if (n == 0) return 1;
    // Log factorials: k! itself no longer fits a double beyond k = 170, while the sums and
    // differences of logs stay small enough to exponentiate.
    auto lf = [](int k) { return std::lgamma(k + 1.0); };
    auto prob = [&](int x) {
        return std::exp(lf(nab) + lf(ncd) + lf(nac) + lf(nbd) - lf(n) - lf(x) - lf(nab - x) - lf(nac - x) - lf(ncd - nac + x));
    };
    double pobs = prob(a);
    // The range of x in which none of the four cells turns negative; outside it the log factorials
    // would be taken of negative numbers.
    int lo = std::max(0, nab - nbd), hi = std::min(nab, nac);
    double e = static_cast<double>(nab) * nac / n;
    int from = lo, to = hi;
    // Only one side of the expected count is summed. The bound is the whole number next to `e`,
    // clipped to the possible range; a table exactly at the expected count goes to the lower side.
    if (a > e) from = std::max(static_cast<int>(e), lo);
    else to = std::min(static_cast<int>(e + 1), hi);
    double sum = 0;
    for (int x = from; x <= to; ++x) {
        double p = prob(x);
        // The small tolerance keeps tables as likely as the observed one in the sum when rounding
        // makes their probability come out a hair larger.
        if (p <= pobs * (1 + 1e-12)) sum += p;
    }
    return sum;
}

// Weights of the counts as the analysis derives them: the share of an
// over-represented base times its log-odds against one quarter, 0 unless
// the excess is significant at 0.99.
std::vector<std::array<double, 4>> weights(const std::vector<std::array<long, 4>>& counts, long n) {
    // With 8 sites that all show A, q is 2, fisher gives 45/12870 = 0.0035, s is 0.9965, and A
    // weighs 1 * ln 4 * 0.9965 = 1.38. With 4 such sites s is only 0.93 and the weight is 0, so
    // very small training sets give a flat matrix.
    std::vector<std::array<double, 4>> w(counts.size());
    long q = n / 4;
    for (std::size_t i = 0; i < counts.size(); ++i)
        for (int j = 0; j < 4; ++j) {
            long c = counts[i][j];
            // A count below a quarter is raised to a quarter. The test then compares equal shares,
            // s stays far below 0.99, and the weight becomes 0: rare bases earn nothing but are
            // not penalised.
            long c2 = std::max(c, q);
            double s = 1 - fisher(static_cast<int>(c2), static_cast<int>(n - c2), static_cast<int>(q), static_cast<int>(n - q));
            // A count of 0 is replaced by 1 here, as the logarithm of 0 would be minus infinity.
            double odds = std::log(4.0 * static_cast<double>(c ? c : 1) / static_cast<double>(n));
            w[i][j] = s >= 0.99 ? static_cast<double>(c2) / static_cast<double>(n) * odds * s : 0;
        }
    return w;
}

// Adds the weight of the window's base at each position and maps the sum linearly so that wmin
// becomes 0 and wmax 100. The string must match the matrix in length; a shorter one gives -1 at
// its terminating NUL.
struct Scorer {
    std::vector<std::array<double, 4>> w;
    double wmin = 0, wmax = 0;
    int score(const char* s) const {
        double sum = 0;
        for (std::size_t i = 0; i < w.size(); ++i) {
            int b = base_index(s[i]);
            // Candidate windows are not screened for other letters, so an N can arrive here. The
            // -1 lies below every allowed cut-off, and such a window counts as rejected.
            if (b < 0) return -1;
            sum += w[i][b];
        }
        // The cast drops the fraction, so 73.9 becomes 73 and fails a cut-off of 74. A matrix
        // without any spread has no scale and gives -1 instead of a division by zero.
        return wmax > wmin ? static_cast<int>((sum - wmin) * 100.0 / (wmax - wmin)) : -1;
    }
};

Scorer make_scorer(const std::vector<std::array<long, 4>>& counts, long n) {
    Scorer s;
    s.w = weights(counts, n);
    // Positions add up independently, so the poorest and best windows are found position by
    // position. The four counts of a position sum to n, so at least one is no more than n / 4 and
    // weighs 0; wmin therefore ends up 0.
    for (const auto& p : s.w) {
        s.wmin += *std::min_element(p.begin(), p.end());
        s.wmax += *std::max_element(p.begin(), p.end());
    }
    return s;
}

// The matrix file's text: a title line, the numbers line, a header line,
// then the counts in blocks of 16 positions, rows A T G C.
std::string matrix_text(const Kind& k, const std::vector<std::array<long, 4>>& counts, long n, std::size_t files) {
    bool acceptor = k.offset == 20;
    char line[256];
    std::string text;
    std::snprintf(line, sizeof line, "%s sites: %ld windows of %d bases from %zu file(s), starting %d bases before the %s exon base\n",
                  acceptor ? "Acceptor" : "Donor", n, k.length, files, k.offset, acceptor ? "first" : "last");
    text += line;
    // The four numbers come first on the line and the words explaining them after. Default
    // acceptor settings with 500 sites give " 24 20 500 74".
    std::snprintf(line, sizeof line, " %d %d %ld %d   length, window start before the site, sites, cut-off\n", k.length,
                  k.offset, n, k.cutoff);
    text += line;
    text += "counts in blocks of 16 positions, rows A T G C\n";
    // A length of 24 gives one block for positions 1 to 16 and one for 17 to 24, with a blank line
    // between them but none after the last.
    for (int block = 0; block * 16 < k.length; ++block) {
        int end = std::min(k.length, block * 16 + 16);
        for (int b = 0; b < 4; ++b) {
            for (int i = block * 16; i < end; ++i) {
                // Five digits hold the largest count run lets through, 32767, so the columns stay
                // aligned.
                std::snprintf(line, sizeof line, " %5ld", counts[i][b]);
                text += line;
            }
            text += "\n";
        }
        if (end < k.length) text += "\n";
    }
    return text;
}

// The matrix file written whole or not at all: an earlier file stays as it
// was when the write fails.
bool write_matrix(const Kind& k, const std::vector<std::array<long, 4>>& counts, long n, std::size_t files) {
    std::string error;
    if (!atomic_file::write_file(k.path, matrix_text(k, counts, n, files), &error)) {
        std::fprintf(stderr, "orvellacite-mkmat: %s: cannot write (%s)\n", k.path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Every place of the kind's dinucleotide on the genes' own strands, for the
// share of candidates the cut-off lets through.
void candidate_windows(const Kind& k, const std::string& s, std::vector<std::string>& out) {
    bool acceptor = k.offset == 20;
    // The bound keeps the donor's look ahead to s[i + 2] inside the string.
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        // i: 0-based index of the site base (first exon base or last exon base).
        bool site = acceptor ? i >= 2 && s[i - 2] == 'A' && s[i - 1] == 'G'
                             : s[i + 1] == 'G' && (s[i + 2] == 'T' || s[i + 2] == 'C');
        // `i` is unsigned, so it is compared with the offset before the subtraction; otherwise a
        // site near the start would wrap to a huge position.
        if (!site || i < static_cast<std::size_t>(k.offset) || i - k.offset + k.length > s.size()) continue;
        out.push_back(s.substr(i - k.offset, k.length));
    }
}

int run(const Options& o) {
    annotated::Holdout holdout;
    std::string error;
    if (!o.holdout.empty() && !holdout.load(o.holdout, error)) {
        std::fprintf(stderr, "orvellacite-mkmat: %s\n", error.c_str());
        return 1;
    }
    // The tallies live across all input files, so a site that occurs in two files is also
    // recognised as a second copy.
    Tally acc, don;
    long cds_joined = 0, cds_pseudo = 0, cds_unusable = 0, cds_held = 0;
    std::vector<std::string> acc_candidates, don_candidates;
    for (const auto& path : o.files) {
        std::vector<annotated::Entry> entries;
        if (!annotated::read_entries(path, entries, error)) {
            std::fprintf(stderr, "orvellacite-mkmat: %s\n", error.c_str());
            return 1;
        }
        for (const auto& e : entries) {
            // Index 0 is the strand as given, 1 its reverse complement. Each is made at most once
            // per entry, and only when a CDS that passes the filters lies on it.
            std::string strand[2];  // own strand sequences, made when needed
            long length = static_cast<long>(e.sequence.size());
            bool strand_used[2] = {false, false};
            for (const auto& c : e.cds) {
                // A single exon has no intron, so such a CDS is skipped before it is counted as a
                // join.
                if (c.parts.size() < 2) continue;
                ++cds_joined;
                // The order of these three tests decides the reported reason: a held-out
                // pseudogene, for instance, is counted as a pseudogene.
                if (!c.usable) {
                    ++cds_unusable;
                    continue;
                }
                if (c.is_pseudogene()) {
                    ++cds_pseudo;
                    continue;
                }
                if (holdout.holds(e, c)) {
                    ++cds_held;
                    continue;
                }
                std::string& s = strand[c.minus];
                if (!strand_used[c.minus]) {
                    s = c.minus ? reverse_complement(e.sequence) : e.sequence;
                    strand_used[c.minus] = true;
                }
                // In an entry of 1000 bases, complement(join(101..200,301..400)) arrives as
                // 301..400, 101..200 and becomes 601..700, 801..900. The donor base is then 700
                // and the acceptor base 801, both read left to right in the reverse complement.
                auto parts = flatfile::on_own_strand(c, length);
                for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
                    // Donor: last base of part k; acceptor: first base of part k + 1.
                    struct Site {
                        Tally& tally;
                        const Kind& kind;
                        long base;  // 1-based site base
                        bool open;
                    } sites[2] = {{don, o.donor, parts[k].last, parts[k].open_last},
                                  {acc, o.acceptor, parts[k + 1].first, parts[k + 1].open_first}};
                    for (auto& site : sites) {
                        if (site.open) {
                            ++site.tally.partial;
                            continue;
                        }
                        long i = site.base - 1;  // 0-based
                        // Must come before any look at s[i]. On the reverse strand a location past
                        // the end turns negative: position 1005 of 1000 becomes -4.
                        if (i < 0 || i >= length) {  // location past the sequence
                            ++site.tally.near_end;
                            continue;
                        }
                        // The kind is told by address, so Site has to keep a reference to the Kind
                        // in `o`; a copy would make every site a donor.
                        bool acceptor = &site.kind == &o.acceptor;
                        // The length conditions stand first so that no letter outside the sequence
                        // is read. A site whose dinucleotide would lie beyond an end is therefore
                        // counted as non-canonical, not as too close to an end.
                        bool canonical = acceptor ? i >= 2 && s[i - 2] == 'A' && s[i - 1] == 'G'
                                                  : i + 2 < length && s[i + 1] == 'G' && (s[i + 2] == 'T' || s[i + 2] == 'C');
                        if (!canonical) {
                            ++site.tally.non_canonical;
                            continue;
                        }
                        // For the acceptor base 801, i is 800 and from is 780: a 24-letter window
                        // covers bases 781 to 804 with the AG at 799 and 800.
                        long from = i - site.kind.offset;
                        if (from < 0 || from + site.kind.length > length) {
                            ++site.tally.near_end;
                            continue;
                        }
                        std::string w = s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(site.kind.length));
                        // Counting below uses base_index as an array index without a check, so a
                        // window with any other letter has to be dropped here.
                        if (w.find_first_not_of("ACGT") != std::string::npos) {
                            ++site.tally.not_base;
                            continue;
                        }
                        // Transcripts that share an intron name the same site again. The context
                        // runs from 50 bases before the site base to 49 after it, and is shorter
                        // near an end of the sequence.
                        long ctx = std::max(0L, i - 50);
                        if (!site.tally.seen.insert(s.substr(static_cast<std::size_t>(ctx), 100)).second) {
                            ++site.tally.duplicate;
                            continue;
                        }
                        site.tally.windows.push_back(w);
                        ++site.tally.used;
                    }
                }
            }
            // Done after the entry's last CDS, so each strand is scanned once however many genes
            // it carries.
            for (int m = 0; m < 2; ++m)
                if (strand_used[m]) {
                    candidate_windows(o.acceptor, strand[m], acc_candidates);
                    candidate_windows(o.donor, strand[m], don_candidates);
                }
        }
    }
    std::printf("CDS joins: %ld (left out: %ld pseudogenes, %ld with unusable locations, %ld held out)\n", cds_joined, cds_pseudo,
                cds_unusable, cds_held);
    struct Out {
        const Kind& kind;
        const Tally& tally;
        const std::vector<std::string>& candidates;
    } outs[2] = {{o.acceptor, acc, acc_candidates}, {o.donor, don, don_candidates}};
    // The acceptor goes first and is written before the donor is examined, so a donor failure can
    // leave a new acceptor matrix beside an old donor one.
    for (const auto& out : outs) {
        const Tally& t = out.tally;
        std::printf("%s sites: %ld used; left out %ld non-canonical, %ld partial, %ld too close to an end, %ld with other letters, "
                    "%ld second copies\n",
                    out.kind.name, t.used, t.non_canonical, t.partial, t.near_end, t.not_base, t.duplicate);
        // Also guards the arithmetic further on, where the number of sites is a divisor.
        if (t.used == 0) {
            std::fprintf(stderr, "orvellacite-mkmat: no %s site found\n", out.kind.name);
            return 1;
        }
        if (t.used > 32767) {
            std::fprintf(stderr, "orvellacite-mkmat: %ld %s sites are more than the matrix reader counts (32767)\n", t.used,
                         out.kind.name);
            return 1;
        }
        std::vector<std::array<long, 4>> counts(out.kind.length, std::array<long, 4>{0, 0, 0, 0});
        for (const auto& w : t.windows)
            for (int i = 0; i < out.kind.length; ++i) ++counts[i][base_index(w[i])];
        Scorer sc = make_scorer(counts, t.used);
        // Without a single significant base all windows would score -1, so the run stops before
        // writing a matrix that can rank nothing.
        if (!(sc.wmax > sc.wmin)) {
            std::fprintf(stderr, "orvellacite-mkmat: %s: no position has a significantly frequent base; too few sites\n",
                         out.kind.name);
            return 1;
        }
        // Share of windows scoring at least the cut-off; an empty list gives 0 instead of 0 / 0.
        auto accepted = [&](const std::vector<std::string>& ws) {
            long n = 0;
            for (const auto& w : ws) n += sc.score(w.c_str()) >= out.kind.cutoff;
            return ws.empty() ? 0.0 : static_cast<double>(n) / static_cast<double>(ws.size());
        };
        std::printf("%s cut-off %d accepts %.3f of the training sites and %.3f of the %zu %s places on the genes' strands\n",
                    out.kind.name, out.kind.cutoff, accepted(t.windows), accepted(out.candidates), out.candidates.size(),
                    &out.kind == &o.acceptor ? "AG" : "GT/GC");
        if (!write_matrix(out.kind, counts, t.used, o.files.size())) return 1;
        std::printf("wrote %s\n", out.kind.path.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    cleanup::install("orvellacite-mkmat");
    return cli::run_tool(argc, argv, parse_options, run);
}
