// orvellacite-evaluate: measures a dictionary and a pair of splice matrices
// on annotated genes, with the dictionary rule of the frame maps and with
// the program's own analysis pass.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/annotated.h"
#include "common/cli.h"
#include "analysis/hexamer_bits.h"
#include "evaluate.h"
#include "sequence/flatfile.h"
#include "sequence/translate.h"

namespace {

const char* kUsage = "usage: orvellacite-evaluate [options] --dict FILE --genes FILE...\n";

const char* kHelp =
    "\n"
    "Measures how well a hexamer dictionary and splice matrices mark the genes of\n"
    "annotated GenBank or EMBL entries. Each gene is taken with its flanks on its\n"
    "own strand (windows of at most 9998 letters, the program's limit).\n"
    "\n"
    "Dictionary measures (the frame-map rule: the hexamer is set, or more than 36\n"
    "of its 84 one-letter variants are), over 18-base windows without a stop:\n"
    "  coding in frame     windows inside the CDS in its reading frame\n"
    "  coding out of frame the other two frames inside the CDS\n"
    "  non-coding          windows that touch no CDS of either strand\n"
    "Analysis measures (the program's analysis pass, as a user run does it):\n"
    "  big-region cover    coding bases inside a big region of their own frame\n"
    "  big-region precision bases of big regions that are coding in that frame\n"
    "  gene Sn, Sp, CC     coding bases of the assembled gene against the CDS\n"
    "                      (without the stop codon, which no region includes):\n"
    "                      sensitivity, specificity TP/(TP+FP), correlation\n"
    "  exon Sn, Sp         exons of the gene with both ends exactly right\n"
    "\n"
    "Options:\n"
    "  --dict FILE      the hexamer dictionary (required)\n"
    "  --data DIR       folder with accep.mat and donor.mat (default: the\n"
    "                   dictionary's folder)\n"
    "  --genes FILE     annotated flat file, gzip accepted (required; may repeat)\n"
    "  --only FILE      evaluate only the genes named ENTRY:GENE in FILE (lines\n"
    "                   that name a whole entry do not select genes)\n"
    "  --except FILE    evaluate every gene but these\n"
    "  --flank N        bases of flank on either side of a gene (default 1000)\n"
    "  --hits-only      the dictionary measures only (no analysis pass)\n"
    "  --per-gene       a line of figures for every gene\n"
    "  --jobs N         analysis passes in N processes at once (default 1)\n"
    "  --list           list the genes of the files and stop\n"
    "  -h, --help       this text\n"
    "  --version        the version\n"
    "\n"
    "Exit status 0 on success, 1 when a file cannot be read, 2 on bad arguments.\n";

struct Options {
    std::string dict, data, only, except;
    std::vector<std::string> genes;
    long flank = annotated::Holdout::kFlank;
    bool hits_only = false, per_gene = false, list = false;
    int jobs = 1;
};

// Gives -1 after --help or --version, which cli::run_tool turns into exit status 0, and 2 after a
// reported error. What must be present or must not be combined is checked after the loop, so the
// order of the options does not matter.
int parse_options(int argc, char** argv, Options& o) {
    cli::Args args{"orvellacite-evaluate", argc, argv};
    while (args.next()) {
        const std::string& a = args.arg;
        std::string v;
        if (args.help(kUsage, kHelp)) return -1;
        if (args.version()) return -1;
        if (a == "--dict") {
            if (!args.value(o.dict)) return 2;
        } else if (a == "--data") {
            if (!args.value(o.data)) return 2;
        } else if (a == "--genes") {
            if (!args.value(v)) return 2;
            o.genes.push_back(v);
        } else if (a == "--only") {
            if (!args.value(o.only)) return 2;
        } else if (a == "--except") {
            if (!args.value(o.except)) return 2;
        } else if (a == "--flank") {
            if (!args.integer(0, 100000, o.flank)) return 2;
        } else if (a == "--jobs") {
            if (!args.integer(1, 256, o.jobs)) return 2;
        } else if (a == "--hits-only") {
            o.hits_only = true;
        } else if (a == "--per-gene") {
            o.per_gene = true;
        } else if (a == "--list") {
            o.list = true;
        } else {
            std::fprintf(stderr, "orvellacite-evaluate: unknown argument '%s'\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (o.genes.empty()) {
        std::fprintf(stderr, "orvellacite-evaluate: --genes FILE is required\n%s", kUsage);
        return 2;
    }
    // --list stops before the dictionary is read, so it works without one.
    if (o.dict.empty() && !o.list) {
        std::fprintf(stderr, "orvellacite-evaluate: --dict FILE is required\n%s", kUsage);
        return 2;
    }
    if (!o.only.empty() && !o.except.empty()) {
        std::fprintf(stderr, "orvellacite-evaluate: --only and --except exclude each other\n");
        return 2;
    }
    if (o.data.empty()) {
        // "--dict models/hex.dat" gives the data folder "models", and a bare "hex.dat" gives ".".
        std::size_t slash = o.dict.find_last_of('/');
        o.data = slash == std::string::npos ? "." : o.dict.substr(0, slash);
    }
    return 0;
}

// A gene to evaluate: its region on its own strand, with the annotation.
struct Target {
    // Filled by run() and annotate(), then only read by the counting steps and the analysis
    // processes. Vectors with one element per region base are indexed from 0, so index i stands
    // for own-strand position first + i. `entry` points into the vector of entries in run(), which
    // must outlive the target and must not grow meanwhile.
    std::string name;
    const annotated::Entry* entry = nullptr;
    bool minus = false;
    long first = 0, last = 0;          // region, own-strand 1-based positions
    std::vector<signed char> phase;    // per region base: codon position 0-2, -1 not coding
    std::vector<char> ignore;          // pseudogene CDS bases: left out of the counts
    std::vector<char> any_cds;         // a CDS of either strand covers the base
    std::vector<std::pair<long, long>> exons;  // annotated exons inside the region
    std::vector<long> windows;         // first position of each analysis window
    long window_length = 0;
};

// Builds the name with the locus and the gene text up to its first space, the same cut
// Holdout::names_gene makes, so a name printed by --list can be put in an --only or --except file.
std::string gene_name(const annotated::Entry& e, const flatfile::Cds& c) {
    return e.locus + ":" + c.gene.substr(0, c.gene.find(' '));
}

// The CDS parts without the closing stop codon: the annotation counts it,
// while the analysis ends a region on the base before it.
std::vector<flatfile::Part> without_stop(std::vector<flatfile::Part> parts, const std::string& own) {
    if (parts.empty()) return parts;
    flatfile::Part& last = parts.back();
    // The part stays as it is when its end is open, when it lies outside the letters, or when
    // cutting three bases would leave nothing of it: 10..12 is kept whole, while 10..13 may shrink
    // to 10..10.
    if (last.open_last || last.last - last.first < 3 || last.last < 4 || last.last > static_cast<long>(own.size())) return parts;
    // Positions count from 1 and substr from 0, so a part ending at 300 reads offsets 297 to 299,
    // which are bases 298 to 300. If they are a stop, the part then ends at 297.
    std::string codon = own.substr(static_cast<std::size_t>(last.last - 3), 3);
    if (codon == "TAA" || codon == "TAG" || codon == "TGA") last.last -= 3;
    return parts;
}

// Marks the annotation of every CDS of the entry inside the target region.
void annotate(Target& t, long length, const std::string& own) {
    long n = t.last - t.first + 1;
    t.phase.assign(n, -1);
    t.ignore.assign(n, 0);
    t.any_cds.assign(n, 0);
    for (const auto& c : t.entry->cds) {
        // Positions of the target's strand; transcript order is kept.
        flatfile::Cds view = c;
        // The copy takes the target's strand, so that a CDS of the other strand is also expressed
        // in the target's coordinates and can mark any_cds there.
        view.minus = t.minus;
        bool same_strand = c.minus == t.minus;
        auto parts = flatfile::on_own_strand(view, length);
        // `own` holds the letters of the target's strand, so the stop codon can be looked up for a
        // CDS of that strand only. A CDS of the other strand keeps its full length.
        if (same_strand) parts = without_stop(parts, own);
        bool real = c.usable && !c.is_pseudogene();
        long done = 0;  // CDS bases before the current part
        for (const auto& p : parts) {
            // Parts are clipped to the region, since neighbouring genes may reach into the flanks
            // from outside.
            for (long q = std::max(p.first, t.first); q <= std::min(p.last, t.last); ++q) {
                long i = q - t.first;
                t.any_cds[i] = 1;
                if (same_strand && real) {
                    // k counts bases from the first full codon. With codon_start 1 and 100 bases
                    // in earlier parts, the next part opens with k = 100, phase 1. With
                    // codon_start 3 the first base has k = -2; as % keeps the sign in C++, 3 is
                    // added before the second %, which gives phase 1, and the third base gets
                    // phase 0.
                    long k = done + (q - p.first) - (c.codon_start - 1);
                    t.phase[i] = static_cast<signed char>(((k % 3) + 3) % 3);
                } else if (same_strand) {
                    // A pseudogene or a CDS with an unusable location says nothing reliable about
                    // the frame, so its bases are neither coding nor background. The mark holds
                    // even where a real CDS covers the same base.
                    t.ignore[i] = 1;
                }
            }
            // Adds the whole part, not the clipped one: the phase of later parts depends on every
            // base before them, inside the region or not.
            done += p.last - p.first + 1;
            // An exon cut by the region's edge is left out, as its true ends could not be matched.
            if (same_strand && real && p.first >= t.first && p.last <= t.last) t.exons.emplace_back(p.first, p.last);
        }
    }
    // Isoforms share exons, and a repeated one would count more than once in the sensitivity.
    // unique() drops neighbours only, hence the sort before it.
    std::sort(t.exons.begin(), t.exons.end());
    t.exons.erase(std::unique(t.exons.begin(), t.exons.end()), t.exons.end());
    // Both divisions round up. A region of 20000 bases needs 3 windows of 6667, starting at
    // offsets 0, 6667 and 13334, and the last holds 6666. Even windows avoid a tiny remainder at
    // the end. The region must hold at least one base, or the second division would be by zero;
    // run() skips empty ones.
    long windows = (n + 9997) / 9998;
    t.window_length = (n + windows - 1) / windows;
    for (long w = 0; w < windows; ++w) t.windows.push_back(t.first + w * t.window_length);
}

// Raw counts rather than ratios, so that add() can pool genes and the shares are worked out at
// printing. covered and coding count bases of the CDS, big_right and big_bases count bases of the
// predicted big regions, and the exon pairs are split the same way.
struct Counts {
    long long hit[3] = {0, 0, 0}, direct[3] = {0, 0, 0}, all[3] = {0, 0, 0};  // in frame, out of frame, non-coding
    long long coding = 0, covered = 0, big_bases = 0, big_right = 0;
    long long tp = 0, fp = 0, fn = 0, tn = 0;
    long long exons = 0, exons_found = 0, predicted = 0, predicted_right = 0;
    void add(const Counts& c) {
        for (int k = 0; k < 3; ++k) {
            hit[k] += c.hit[k];
            direct[k] += c.direct[k];
            all[k] += c.all[k];
        }
        coding += c.coding; covered += c.covered; big_bases += c.big_bases; big_right += c.big_right;
        tp += c.tp; fp += c.fp; fn += c.fn; tn += c.tn;
        exons += c.exons; exons_found += c.exons_found; predicted += c.predicted; predicted_right += c.predicted_right;
    }
    // The correlation of predicted and annotated bases, from -1 to 1. With tp = tn = 90 and fp =
    // fn = 10 it is (8100 - 100) / 10000 = 0.8. Each product starts from a double, as four integer
    // factors could overflow. When any factor is 0 the correlation is undefined and 0 is returned.
    double cc() const {
        double d = std::sqrt(static_cast<double>(tp + fn) * (tn + fp) * (tp + fp) * (tn + fn));
        return d > 0 ? (static_cast<double>(tp) * tn - static_cast<double>(fn) * fp) / d : 0;
    }
};

// An empty denominator gives 0, so a printed 0.000 can also mean that there was nothing to
// measure.
double share(long long a, long long b) { return b ? static_cast<double>(a) / b : 0; }

void count_hits(const Target& t, const std::string& own, const hexamer::Bits& dict, Counts& c) {
    const auto& groups = hexamer::group_table();
    long n = t.last - t.first + 1;
    // The window slides by one base, so each reading frame is sampled. A region under 18 bases
    // gives no window.
    for (long i = 0; i + 18 <= n; ++i) {
        int kind;
        // Stays true when the 18 phases run on without a break, such as 1, 2, 0, 1 and so on. An
        // intron base (-1) or a jump of frame inside the window ends it.
        bool consistent = true;
        for (int k = 0; k < 18 && consistent; ++k)
            consistent = t.phase[i + k] >= 0 && t.phase[i + k] == (t.phase[i] + k) % 3;
        if (consistent) {
            kind = t.phase[i] == 0 ? 0 : 1;
        } else {
            bool clear = true;
            // A window that touches a CDS without lying wholly in one frame of it belongs to no
            // class and is skipped. any_cds also covers the other strand and pseudogenes, which
            // keeps both out of the non-coding background.
            for (int k = 0; k < 18 && clear; ++k) clear = !t.any_cds[i + k];
            if (!clear) continue;
            kind = 2;
        }
        std::uint8_t codes[6];
        bool usable = true;
        for (int k = 0; k < 6 && usable; ++k) {
            // The six codons of the window are translated, and each amino acid letter is turned
            // into its group code. The offset goes from the region index i to an index into `own`:
            // t.first - 1 is the region's first letter.
            codes[k] = groups[static_cast<unsigned char>(translate_codon(own.data() + t.first - 1 + i + 3 * k))];
            usable = codes[k] != 0;
        }
        if (!usable) continue;  // a stop codon or a letter that is not a base
        ++c.all[kind];
        std::uint32_t h = hexamer::index_of(codes);
        // Both counts share the denominator all[kind]: `direct` is the hexamer's own bit, `hit`
        // the wider frame-map rule that the help text describes.
        c.direct[kind] += hexamer::test(dict, h);
        c.hit[kind] += hexamer::accepts(dict, h);
    }
}

// Figures of the analysis runs of one target.
void count_analysis(const Target& t, const std::vector<evaluate::PassResult>& results, Counts& c) {
    // Results come in window positions counted from 1, while the marks are per region base. With
    // the region starting at 101 and a window at 6768, window position 1 is region index 6768 + 1
    // - 1 - 101 = 6667.
    long n = t.last - t.first + 1;
    std::vector<char> covered(n, 0), predicted(n, 0);
    std::vector<std::pair<long, long>> exons;
    for (std::size_t w = 0; w < results.size(); ++w) {
        long w0 = t.windows[w];
        // A region's frame is compared with the window position of the codon's first base, modulo
        // 3. At window position 10 with phase 1 the codon starts at 9, so frame 0 is right; at
        // position 5 with phase 0 it is frame 2.
        auto right_frame = [&](long i, long wp, int frame) {  // i: region index, wp: window position
            return t.phase[i] >= 0 && ((wp - t.phase[i]) % 3 + 3) % 3 == frame;
        };
        for (const auto& r : results[w].big)
            for (long wp = r.first; wp <= r.last; ++wp) {
                long i = w0 + wp - 1 - t.first;
                if (i < 0 || i >= n || t.ignore[i]) continue;
                // Counted per region, so a base in two overlapping big regions enters the
                // precision twice. covered[i] is a mark, so the same base enters the cover once.
                ++c.big_bases;
                if (right_frame(i, wp, r.frame)) {
                    ++c.big_right;
                    covered[i] = 1;
                }
            }
        for (const auto& r : results[w].gene) {
            // Kept in own-strand positions, the same scale as t.exons, so that whole pairs can be
            // compared below. The frame of a gene region is not checked.
            exons.emplace_back(w0 + r.first - 1, w0 + r.last - 1);
            for (long wp = r.first; wp <= r.last; ++wp) {
                long i = w0 + wp - 1 - t.first;
                if (i >= 0 && i < n) predicted[i] = 1;
            }
        }
    }
    for (long i = 0; i < n; ++i) {
        if (t.ignore[i]) continue;
        bool coding = t.phase[i] >= 0;
        c.coding += coding;
        c.covered += coding && covered[i];
        // Each base that is not ignored lands in exactly one of the four counters.
        if (coding) (predicted[i] ? c.tp : c.fn)++;
        else (predicted[i] ? c.fp : c.tn)++;
    }
    c.exons += static_cast<long long>(t.exons.size());
    c.predicted += static_cast<long long>(exons.size());
    // Looked up in both directions, because sensitivity divides by the annotated exons and
    // specificity by the predicted ones. An exon with one end off by a base does not match.
    for (const auto& e : t.exons) c.exons_found += std::find(exons.begin(), exons.end(), e) != exons.end();
    for (const auto& e : exons) c.predicted_right += std::find(t.exons.begin(), t.exons.end(), e) != t.exons.end();
}

// The analysis passes of all windows, spread over `jobs` processes; each
// writes its results as numbers into a scratch file.
bool run_passes(const Options& o, const std::vector<Target>& targets, const std::vector<const std::string*>& own,
                std::vector<std::vector<evaluate::PassResult>>& results) {
    struct Job {
        std::size_t target, window;
    };
    std::vector<Job> jobs;
    for (std::size_t t = 0; t < targets.size(); ++t) {
        // Room for each window is made before the passes, so that lines can be stored by index in
        // whatever order they are read. `results` must already have one element per target.
        results[t].resize(targets[t].windows.size());
        for (std::size_t w = 0; w < targets[t].windows.size(); ++w) jobs.push_back({t, w});
    }
    // No more processes than windows are started, and at least one.
    int procs = std::max(1, std::min<int>(o.jobs, static_cast<int>(jobs.size())));
    std::vector<std::string> scratch;
    std::vector<pid_t> pids;
    for (int p = 0; p < procs; ++p) {
        char name[] = "/tmp/orvellacite-evaluate-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) {
            std::fprintf(stderr, "orvellacite-evaluate: cannot create a scratch file\n");
            return false;
        }
        // mkstemp is used to claim an unused name; the child opens the file again by that name.
        close(fd);
        scratch.push_back(name);
        // Empties the output buffer before the fork, so that the child does not start with a copy
        // of unwritten text.
        std::fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            std::string error;
            // Each child sets up the analysis for itself after the fork, so the parent holds none
            // of its state.
            if (!evaluate::setup_analysis(o.dict, o.data, error)) {
                std::fprintf(stderr, "orvellacite-evaluate: %s\n", error.c_str());
                _exit(1);
            }
            std::FILE* out = std::fopen(name, "w");
            if (!out) _exit(1);
            // Jobs are dealt out in turn: with 3 processes, process 1 takes jobs 1, 4, 7 and so
            // on. That spreads the windows of a long gene over the processes without any talk
            // between them.
            for (std::size_t k = static_cast<std::size_t>(p); k < jobs.size(); k += static_cast<std::size_t>(procs)) {
                const Target& t = targets[jobs[k].target];
                long w0 = t.windows[jobs[k].window];
                // The last window may be shorter than window_length, so its length is cut at the
                // region's end.
                long len = std::min(t.window_length, t.last - w0 + 1);
                auto r = evaluate::analyse(own[jobs[k].target]->substr(static_cast<std::size_t>(w0 - 1), static_cast<std::size_t>(len)));
                // One line per window: target, window, the number of big regions, the number of
                // gene regions, then three numbers per region with the big ones first. The reader
                // below depends on this order.
                std::fprintf(out, "%zu %zu %zu %zu", jobs[k].target, jobs[k].window, r.big.size(), r.gene.size());
                for (const auto* list : {&r.big, &r.gene})
                    for (const auto& g : *list) std::fprintf(out, " %d %d %d", g.first, g.last, g.frame);
                std::fprintf(out, "\n");
            }
            // fclose writes out what is still buffered, so a full disk shows up here and becomes a
            // failing exit status. _exit keeps the child from running the parent's exit hooks.
            _exit(std::fclose(out) == 0 ? 0 : 1);
        }
        if (pid < 0) {
            std::fprintf(stderr, "orvellacite-evaluate: cannot start a process\n");
            return false;
        }
        pids.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : pids) {
        int status = 0;
        // All children are waited for before any file is read, so the files are complete. One
        // failure does not end the loop, which leaves no child unreaped.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    for (const auto& name : scratch) {
        std::ifstream in(name);
        std::size_t t, w, nb, ng;
        while (in >> t >> w >> nb >> ng) {
            // The numbers are used as indices, so a pair outside the tables marks the run as
            // failed.
            if (t >= results.size() || w >= results[t].size()) {
                ok = false;
                break;
            }
            auto& r = results[t][w];
            for (std::size_t k = 0; k < nb + ng; ++k) {
                evaluate::Region g;
                in >> g.first >> g.last >> g.frame;
                (k < nb ? r.big : r.gene).push_back(g);
            }
        }
        std::remove(name.c_str());
    }
    if (!ok) std::fprintf(stderr, "orvellacite-evaluate: an analysis process failed\n");
    return ok;
}

void print_counts(const char* label, const Counts& c, bool analysis) {
    // The label is padded to 28 columns, and the lines that follow print an empty one to stay
    // aligned with it. The window counts at the end tell a true 0.000 from a class without
    // windows.
    std::printf("%-28s hits: coding in frame %.3f  out of frame %.3f  non-coding %.3f  (windows %lld, %lld, %lld)\n", label,
                share(c.hit[0], c.all[0]), share(c.hit[1], c.all[1]), share(c.hit[2], c.all[2]), c.all[0], c.all[1], c.all[2]);
    std::printf("%-28s direct hits alone:  %.3f  %.3f  %.3f\n", "", share(c.direct[0], c.all[0]), share(c.direct[1], c.all[1]),
                share(c.direct[2], c.all[2]));
    if (!analysis) return;
    std::printf("%-28s big-region cover %.3f  precision %.3f  gene Sn %.3f Sp %.3f CC %.3f  exon Sn %.3f Sp %.3f\n", "",
                share(c.covered, c.coding), share(c.big_right, c.big_bases), share(c.tp, c.tp + c.fn), share(c.tp, c.tp + c.fp),
                c.cc(), share(c.exons_found, c.exons), share(c.predicted_right, c.predicted));
}

int run(const Options& o) {
    std::vector<annotated::Entry> entries;
    std::string error;
    for (const auto& g : o.genes)
        if (!annotated::read_entries(g, entries, error)) {
            std::fprintf(stderr, "orvellacite-evaluate: %s\n", error.c_str());
            return 1;
        }
    // An empty path leaves its list empty, and the selection below then ignores that list.
    annotated::Holdout only, except;
    if ((!o.only.empty() && !only.load(o.only, error)) || (!o.except.empty() && !except.load(o.except, error))) {
        std::fprintf(stderr, "orvellacite-evaluate: %s\n", error.c_str());
        return 1;
    }

    if (o.list) {
        for (const auto& e : entries)
            for (const auto& c : e.cds) {
                // The outermost ends over all parts, whatever their order. A CDS without parts is
                // listed as 0..0.
                long lo = 0, hi = 0;
                if (!c.parts.empty()) {
                    lo = c.parts.front().first;
                    hi = c.parts.front().last;
                    for (const auto& p : c.parts) lo = std::min(lo, p.first), hi = std::max(hi, p.last);
                }
                std::printf("%s\t%s\t%c\t%zu exon(s)\t%ld..%ld\t%s\n", gene_name(e, c).c_str(), e.accession.c_str(),
                            c.minus ? '-' : '+', c.parts.size(), lo, hi,
                            !c.usable ? "unusable location" : c.is_pseudogene() ? "pseudogene" : "");
            }
        return 0;
    }

    // One copy of the letters per entry and strand, shared by all its genes. `own` keeps pointers
    // to these strings; they stay valid because std::map does not move its elements when others
    // are added.
    std::map<const annotated::Entry*, std::string> own_strand[2];
    std::vector<Target> targets;
    std::vector<const std::string*> own;
    std::vector<std::string> seen;
    for (const auto& e : entries)
        for (const auto& c : e.cds) {
            if (!c.usable || c.is_pseudogene()) continue;
            std::string name = gene_name(e, c);
            // names_gene ignores lines that name a whole entry, while holds() for --except accepts
            // them too.
            if (!only.empty() && !only.names_gene(e, c)) continue;
            if (!except.empty() && except.holds(e, c)) continue;
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;  // isoforms: the first one
            seen.push_back(name);
            long length = static_cast<long>(e.sequence.size());
            auto parts = flatfile::on_own_strand(c, length);
            long lo = length, hi = 1;
            for (const auto& p : parts) lo = std::min(lo, p.first), hi = std::max(hi, p.last);
            Target t;
            t.name = name;
            t.entry = &e;
            t.minus = c.minus;
            // The flanks stop at the ends of the entry. A gene at 400..2400 in 3000 bases with a
            // flank of 1000 gives the region 1..3000.
            t.first = std::max(1L, lo - o.flank);
            t.last = std::min(length, hi + o.flank);
            // True for an entry that has CDS features but no letters. annotate() could not divide
            // such a region into windows.
            if (t.first > t.last) continue;
            auto& strand = own_strand[c.minus];
            if (!strand.count(&e)) strand[&e] = c.minus ? reverse_complement(e.sequence) : e.sequence;
            annotate(t, length, strand[&e]);
            targets.push_back(std::move(t));
            own.push_back(&strand[&e]);
        }
    if (targets.empty()) {
        std::fprintf(stderr, "orvellacite-evaluate: no gene to evaluate\n");
        return 1;
    }

    hexamer::Bits dict(hexamer::kBytes, 0);
    {
        std::ifstream in(o.dict, std::ios::binary);
        in.read(reinterpret_cast<char*>(dict.data()), static_cast<std::streamsize>(dict.size()));
        // A file shorter than the table is refused, since read() then sets the fail state. Bytes
        // beyond the table are not looked at.
        if (!in || in.gcount() != static_cast<std::streamsize>(dict.size())) {
            std::fprintf(stderr, "orvellacite-evaluate: %s: cannot read %zu bytes\n", o.dict.c_str(), dict.size());
            return 1;
        }
    }
    std::vector<Counts> counts(targets.size());
    for (std::size_t k = 0; k < targets.size(); ++k) count_hits(targets[k], *own[k], dict, counts[k]);

    bool analysis = !o.hits_only;
    if (analysis) {
        std::vector<std::vector<evaluate::PassResult>> results(targets.size());
        if (!run_passes(o, targets, own, results)) return 1;
        for (std::size_t k = 0; k < targets.size(); ++k) count_analysis(targets[k], results[k], counts[k]);
    }

    Counts total;
    double cc_sum = 0;
    int cc_genes = 0;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        total.add(counts[k]);
        // Genes without a counted coding base have no meaningful correlation and stay out of the
        // average, so cc_genes can be lower than the number of targets.
        if (analysis && counts[k].tp + counts[k].fn > 0) {
            cc_sum += counts[k].cc();
            ++cc_genes;
        }
        if (o.per_gene) print_counts(targets[k].name.c_str(), counts[k], analysis);
    }
    std::printf("genes: %zu, region bases: %lld, coding bases: %lld\n", targets.size(), [&] {
        long long b = 0;
        for (const auto& t : targets) b += t.last - t.first + 1;
        return b;
    }(), [&] {
        long long b = 0;
        for (const auto& t : targets)
            for (auto p : t.phase) b += p >= 0;
        return b;
    }());
    // The pooled figures weigh each gene by its bases, so long regions dominate. The average
    // printed after them gives every counted gene the same weight.
    print_counts("all genes (pooled)", total, analysis);
    if (analysis) std::printf("%-28s gene CC averaged over genes %.3f\n", "", cc_genes ? cc_sum / cc_genes : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return cli::run_tool(argc, argv, parse_options, run); }
