// orvellacite-mkdict: builds the hexamer dictionary PREP16_6.wrk from
// protein sequences (and, for the statistical method, from the non-coding
// DNA of annotated entries).
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/annotated.h"
#include "common/atomic_file.h"
#include "common/cleanup.h"
#include "common/cli.h"
#include "analysis/hexamer_bits.h"
#include "analysis/dictbuild.h"
#include "analysis/neighbours.h"
#include "app/evidencedict.h"
#include "extended/protein_align.h"
#include "sequence/flatfile.h"
#include "sequence/translate.h"

namespace {

// Builds a table with one bit per six-letter word over 15 amino-acid groups and predicts how well
// it will tell coding from non-coding DNA. In run, the proteins give hexamer counts and train one
// Markov chain, while the non-coding DNA of annotated entries trains another. Bits are then set in
// a fixed order: seen hexamers, their variants, aligned words, and last the best-scored words.
// That last step fills up to a target and counts the bits already there, so the order decides the
// result. The finished table is measured with hexamer::accepts, reported on and written.
const char* kUsage =
    "usage: orvellacite-mkdict [options] --out FILE PROTEINS.fasta[.gz]...\n";

// The figures in this text follow from the alphabet: 16^6 bits are 2 097 152 bytes, 15^6 words are
// 11 390 625, and one changed group gives 6 * 14 = 84 variants. Two changed groups give 15 pairs
// of positions * 14 * 14 = 2940 more, hence the limit of 3024. A change to the groups or the word
// length must be carried through here too.
const char* kHelp =
    "\n"
    "Builds the hexamer dictionary the analysis looks up (a 2 097 152-byte file,\n"
    "normally named PREP16_6.wrk). The analysis translates every stretch of six\n"
    "codons in all three frames, writes the six amino acids in a reduced alphabet\n"
    "of 15 groups (F=Y, D=E, N=Q, S=T, R=K, the others alone) and asks whether\n"
    "that hexamer is in the dictionary, or whether more than 36 of its 84\n"
    "one-letter variants are. Stretches that answer yes count as coding-like.\n"
    "A good dictionary holds the hexamers of real proteins and few others.\n"
    "\n"
    "Methods:\n"
    "  --method seen    take the hexamers that occur in the proteins you give;\n"
    "                   --min-count N keeps those seen at least N times,\n"
    "                   --min-proteins N those found in at least N different\n"
    "                   proteins (both default 1). The more proteins, and the\n"
    "                   closer they are to the genes you will analyse, the better.\n"
    "  --method score   rank every possible hexamer by how much likelier it is in\n"
    "                   proteins than in translated non-coding DNA (a Markov chain\n"
    "                   over the reduced alphabet, --order K letters of context\n"
    "                   for proteins, --background-order K for the non-coding\n"
    "                   side) and keep the best ones up to --fill D, the share of\n"
    "                   the 11 390 625 possible hexamers to set. This also covers\n"
    "                   protein families that none of your proteins represents.\n"
    "  --method union   (default) the seen hexamers, then the best-scoring ones\n"
    "                   added until --fill is reached.\n"
    "  --neighbours N    seen/union: also set, for every hexamer kept, its N\n"
    "                    likeliest variants (0 to 3024, default 0): up to 84\n"
    "                    with one group changed, ranked by BLOSUM62 between the\n"
    "                    groups as the proteins compose them; beyond 84, all of\n"
    "                    those and the N - 84 likeliest with two groups changed\n"
    "                    (ranked by the product of the two). A dictionary of\n"
    "                    related proteins then also finds their genes' hexamers\n"
    "                    after a substitution or two.\n"
    "  --aligned-to FILE seen/union (may repeat): also set the hexamers of the\n"
    "                    sequences of FILE (FASTA, GenBank or EMBL, gzip\n"
    "                    accepted; every record) inside the coding segments the\n"
    "                    proteins align to, in the aligned frame, on the aligned\n"
    "                    strand: the substitutions the genes there really hold.\n"
    "                    With --method seen --neighbours 84, the dictionary\n"
    "                    orvellacite-batch --evidence PROTEINS builds for a\n"
    "                    sequence of FILE.\n"
    "\n"
    "Options:\n"
    "  --out FILE            the dictionary to write (required)\n"
    "  --genes FILE          GenBank or EMBL flat file (gzip accepted; may repeat):\n"
    "                        DNA outside its CDS features (and 3 bases around\n"
    "                        them), translated in six frames between stop codons,\n"
    "                        is the non-coding background of the score method\n"
    "  --min-count N         seen: minimum number of occurrences (default 1)\n"
    "  --min-proteins N      seen: minimum number of proteins holding it (default 1)\n"
    "  --min-score S         seen: keep only hexamers at least e^S times likelier\n"
    "                        in proteins than in non-coding DNA by the Markov\n"
    "                        chains of the score method (needs --genes)\n"
    "  --min-ratio R         seen: a hexamer that also occurs in the translated\n"
    "                        non-coding DNA is kept only when it is at least R\n"
    "                        times as frequent in the proteins, as counted\n"
    "                        (needs --genes); drops what repeats and other\n"
    "                        non-coding DNA share with proteins\n"
    "  --fill D              score/union: target share of set hexamers, 0 to 1\n"
    "                        (default 0.2 for score; union default: no filling)\n"
    "  --order K             protein Markov order, 0 to 5 (default 4)\n"
    "  --background-order K  non-coding Markov order, 0 to 5 (default 2)\n"
    "  --holdout FILE        genes to keep out for validation, one ENTRY:GENE a\n"
    "                        line: their proteins are skipped (by the corpus\n"
    "                        header's second word) and their DNA is left out of\n"
    "                        the background\n"
    "  --drop-similar F      with --holdout and --genes: also skip proteins of which\n"
    "                        a share F or more of the 8-residue words occur in a\n"
    "                        held-out translation (copies of the held-out proteins)\n"
    "  -h, --help            this text\n"
    "  --version             the version\n"
    "\n"
    "Prints what it read, the density (share of bits set) and the share of\n"
    "in-frame coding and of non-coding windows the analysis will find in the\n"
    "dictionary: measured on the --genes entries when given (their CDS\n"
    "translations; their non-coding DNA translated between stops), else\n"
    "estimated: for coding, the proteins' own hexamers (an upper bound, met\n"
    "only by the genes of these very proteins) and the same hexamers with\n"
    "residues changed, each with probability 0.1, 0.2 or 0.3, to another group\n"
    "picked by BLOSUM62 (the genes of proteins 90, 80 or 70 % identical to\n"
    "these); for non-coding, random DNA translated. Warns when the coding\n"
    "share (without --genes: the one at 80 %) is below 0.9, the non-coding\n"
    "share above 0.3, the density below 0.02 or the proteins look like DNA.\n"
    "The dictionary is replaced only once written whole. Exit status 0 on\n"
    "success, 1 when a file cannot be read or written, 2 on bad arguments.\n";

// The underscore is there because `union` is a C++ keyword; the option's value is still "union".
enum class Method { seen, score, union_ };

// Defaults live here and parse_options overwrites them. Where 0 is a valid value, a negative
// number marks an option that was not given, so tests such as `min_ratio >= 0` ask whether it was
// used.
struct Options {
    std::string out;
    std::vector<std::string> proteins;
    std::vector<std::string> genes;
    Method method = Method::union_;
    long min_count = 1;
    long min_proteins = 1;
    // Stays negative only until the end of parse_options, which puts in the default; run can rely
    // on a value from 0 to 1.
    double fill = -1;  // negative: the method's default
    int order = 4;
    int background_order = 2;
    std::string holdout;
    double drop_similar = -1;  // negative: off
    // A flag is needed because --min-score takes negative values as well, which leaves no number
    // free to mean "not given".
    bool has_min_score = false;
    double min_score = 0;      // seen: keep only hexamers scoring at least this
    double min_ratio = -1;     // seen: negative: off
    int neighbours = 0;        // variants set per kept hexamer
    std::vector<std::string> aligned_to;  // sequences whose aligned words are set
};

// 0 on success, 2 on a usage error (message printed), -1 after --help.
int parse_options(int argc, char** argv, Options& o) {
    // Options are read first and checked against each other only after the loop, so their order on
    // the command line does not matter. When one is repeated the last value wins, except for
    // --genes and --aligned-to, which collect a list.
    cli::Args args{"orvellacite-mkdict", argc, argv};
    while (args.next()) {
        const std::string& a = args.arg;
        std::string v;
        double d = 0;
        if (args.help(kUsage, kHelp)) return -1;
        if (args.version()) return -1;
        if (a == "--out") {
            if (!args.value(v)) return 2;
            o.out = v;
        } else if (a == "--genes") {
            if (!args.value(v)) return 2;
            o.genes.push_back(v);
        } else if (a == "--holdout") {
            if (!args.value(v)) return 2;
            o.holdout = v;
        } else if (a == "--method") {
            if (!args.value(v)) return 2;
            if (v == "seen") o.method = Method::seen;
            else if (v == "score") o.method = Method::score;
            else if (v == "union") o.method = Method::union_;
            else {
                std::fprintf(stderr, "orvellacite-mkdict: --method: unknown method '%s' (seen, score, union)\n", v.c_str());
                return 2;
            }
        } else if (a == "--min-count") {
            // The number arrives as a double and the cast drops any fraction, so 2.7 counts as 2.
            // The lower bound of 1 matters: with 0, run would also keep hexamers that no protein
            // holds.
            if (!args.number(1, 1e9, d)) return 2;
            o.min_count = static_cast<long>(d);
        } else if (a == "--min-proteins") {
            if (!args.number(1, 1e9, d)) return 2;
            o.min_proteins = static_cast<long>(d);
        } else if (a == "--fill") {
            if (!args.number(0, 1, o.fill)) return 2;
        } else if (a == "--order") {
            if (!args.number(0, 5, d)) return 2;
            o.order = static_cast<int>(d);
        } else if (a == "--background-order") {
            if (!args.number(0, 5, d)) return 2;
            o.background_order = static_cast<int>(d);
        } else if (a == "--min-score") {
            if (!args.number(-100, 100, o.min_score)) return 2;
            o.has_min_score = true;
        } else if (a == "--min-ratio") {
            if (!args.number(0, 1e6, o.min_ratio)) return 2;
        } else if (a == "--neighbours") {
            if (!args.integer(0, neighbours::kMaxVariants, o.neighbours)) return 2;
        } else if (a == "--aligned-to") {
            if (!args.value(v)) return 2;
            o.aligned_to.push_back(v);
        } else if (a == "--drop-similar") {
            if (!args.number(0, 1, o.drop_similar)) return 2;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "orvellacite-mkdict: unknown option '%s'\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            o.proteins.push_back(a);
        }
    }
    if (o.out.empty()) {
        std::fprintf(stderr, "orvellacite-mkdict: --out FILE is required\n%s", kUsage);
        return 2;
    }
    if (o.method != Method::seen && o.genes.empty() && o.method == Method::score) {
        std::fprintf(stderr, "orvellacite-mkdict: --method score needs --genes FILE for the non-coding background\n");
        return 2;
    }
    // `fill` is still negative here when --fill was not given, so a plain union run passes without
    // --genes. This is why the default is put in only after the checks.
    if (((o.method == Method::union_ && o.fill > 0) || o.has_min_score || o.min_ratio >= 0) && o.genes.empty()) {
        std::fprintf(stderr, "orvellacite-mkdict: --fill, --min-score and --min-ratio need --genes FILE for the non-coding background\n");
        return 2;
    }
    if (o.method != Method::score && o.proteins.empty()) {
        std::fprintf(stderr, "orvellacite-mkdict: no protein file given\n%s", kUsage);
        return 2;
    }
    // Both files are needed: the holdout names the genes, and the entries supply the translations
    // whose 8-residue words are compared.
    if (o.drop_similar >= 0 && (o.holdout.empty() || o.genes.empty())) {
        std::fprintf(stderr, "orvellacite-mkdict: --drop-similar needs --holdout FILE and the --genes FILE that holds those genes\n");
        return 2;
    }
    // Variants are derived from the hexamers kept by counting, a step that run takes only for seen
    // and union.
    if (o.neighbours > 0 && o.method == Method::score) {
        std::fprintf(stderr, "orvellacite-mkdict: --neighbours needs the seen hexamers (--method seen or union)\n");
        return 2;
    }
    if (!o.aligned_to.empty() && o.method == Method::score) {
        std::fprintf(stderr, "orvellacite-mkdict: --aligned-to needs proteins to align (--method seen or union)\n");
        return 2;
    }
    // add_aligned_words reads the protein files again by itself and applies no holdout, so
    // held-out proteins would get back into the dictionary through their alignments.
    if (!o.aligned_to.empty() && !o.holdout.empty()) {
        std::fprintf(stderr, "orvellacite-mkdict: --aligned-to aligns every protein given: not with --holdout\n");
        return 2;
    }
    // From here on 0 means no filling: in run the target becomes 0 bits, which is never more than
    // the dictionary already has.
    if (o.fill < 0) o.fill = o.method == Method::score ? 0.2 : 0;
    return 0;
}

using dictbuild::for_each_run;
using dictbuild::group_codes;

// Interpolated Markov chain over the 15 groups (Witten-Bell back-off): the
// probability of a letter after a context falls back on shorter contexts
// in proportion to how many different letters followed the longer one.
struct Markov {
    // Fill with add, call finish once after the last add, and only then ask prob. `total` and
    // `types` are empty until finish and do not follow later additions.
    int order = 0;
    // A gram packs four bits per letter, so its low four bits are the letter and the rest its
    // context. The slots for group code 0 are allocated too, which wastes some space but lets
    // shifts replace multiplications.
    std::vector<std::vector<std::uint32_t>> grams;   // [k][16^(k+1)]: context of k, then the letter
    std::vector<std::vector<std::uint32_t>> total;   // [k][16^k]
    // How many different letters followed each context. There are 15 groups at most, so 16 bits
    // are ample.
    std::vector<std::vector<std::uint16_t>> types;   // [k][16^k]
    std::uint64_t letters = 0;

    // Memory grows 16-fold with each order: at order 5 the longest table alone has 16^6 counters
    // of 4 bytes, 64 MiB.
    explicit Markov(int k) : order(k) {
        for (int j = 0; j <= k; ++j) grams.emplace_back(std::size_t{1} << (4 * (j + 1)), 0);
    }
    // Takes one unbroken run of group codes. Contexts never reach back past its start, so the
    // first letter counts only at length 0, the second at lengths 0 and 1, and so on. Joining two
    // runs into one call would count contexts that no protein holds.
    void add(const std::uint8_t* c, std::size_t n) {
        letters += n;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t idx = 0;
            // The index grows by one older letter each round. For the codes 3, 7, 5 at the last
            // letter it is 0x5, then 0x75, then 0x375, and each value is counted in the table of
            // its own length.
            for (int j = 0; j <= order && static_cast<std::size_t>(j) <= i; ++j) {
                idx |= static_cast<std::uint32_t>(c[i - j]) << (4 * j);  // letter lowest, context above
                ++grams[j][idx];
            }
        }
    }
    // Shifting a gram right by four bits drops the letter and leaves the context, so one pass over
    // the grams sums how often each context occurred and how many different letters followed it.
    void finish() {
        for (int j = 0; j <= order; ++j) {
            total.emplace_back(std::size_t{1} << (4 * j), 0);
            types.emplace_back(std::size_t{1} << (4 * j), 0);
            for (std::size_t g = 0; g < grams[j].size(); ++g) {
                if (!grams[j][g]) continue;
                total[j][g >> 4] += grams[j][g];
                ++types[j][g >> 4];
            }
        }
    }
    // P(letter | the `len` letters before it), context packed as in add():
    // the letter just before in bits 0-3 of `context`.
    double prob(std::uint32_t letter, std::uint32_t context, int len) const {
        // Starts from an even share for each group, then refines it with ever longer contexts. As
        // this start is above zero and each step keeps a part of it, the result for a group code
        // from 1 to 15 is never zero, and score_all can take its logarithm.
        double p = 1.0 / hexamer::kGroups;
        for (int j = 0; j <= std::min(len, order); ++j) {
            std::uint32_t ctx = context & ((std::uint32_t{1} << (4 * j)) - 1);
            std::uint32_t n = total[j][ctx];
            // An unseen context ends the search, since each longer one contains it and was not
            // seen either. The estimate reached so far stands, and the division below never meets
            // a zero count.
            if (!n) break;
            double t = types[j][ctx];
            // For a context seen 8 times with 2 different letters after it, a letter that came 3
            // times and a shorter-context estimate of 0.1, this gives (3 + 2 * 0.1) / (8 + 2) =
            // 0.32. A letter never seen there still gets 0.02.
            p = (grams[j][(ctx << 4) | letter] + t * p) / (n + t);
        }
        return p;
    }
};

// Score of every amino-acid hexamer: log P(protein) - log P(background).
std::vector<float> score_all(const Markov& coding, const Markov& background) {
    // Indices that contain a code 0 are never visited below and keep this very low score. Both
    // chains must have been finished before the call.
    std::vector<float> score(hexamer::kBits, -1e30f);
    std::uint8_t c[6];
    // `lp[d]` is the score of the first d letters of `c`. Going one letter deeper only adds to it,
    // so about 12.2 million letter steps do the work of 68 million.
    double lp[7] = {0};
    // Depth-first over the hexamers so each prefix is scored once.
    auto walk = [&](auto& self, int depth) -> void {
        if (depth == 6) {
            score[hexamer::index_of(c)] = static_cast<float>(lp[6]);
            return;
        }
        // Packs the letters before this position with the nearest one lowest, as prob expects. At
        // depth 0 the context is empty and only the overall composition counts; prob itself cuts
        // the context to each chain's order, so the two orders may differ.
        std::uint32_t context = 0;
        for (int j = 1; j <= depth; ++j) context |= static_cast<std::uint32_t>(c[depth - j]) << (4 * (j - 1));
        for (std::uint8_t g = 1; g <= hexamer::kGroups; ++g) {
            c[depth] = g;
            lp[depth + 1] = lp[depth] + std::log(coding.prob(g, context, depth)) - std::log(background.prob(g, context, depth));
            self(self, depth + 1);
        }
    };
    walk(walk, 0);
    return score;
}

// Packs the 8 letters at `p` (20 amino acids and others, 5 bits each).
std::uint64_t word8(const char* p) {
    // Eight times 5 bits fill 40 of the 64, so different words of letters cannot collide. Masking
    // with 31 maps upper and lower case to the same value ('A' and 'a' both give 1). Eight
    // characters must be readable at `p`.
    std::uint64_t w = 0;
    for (int k = 0; k < 8; ++k) w = (w << 5) | (static_cast<unsigned char>(p[k]) & 31);
    return w;
}

// Calls `use(h)` for every amino-acid hexamer the frame maps accept. A
// sparse dictionary is walked from its set bits outwards (each set bit adds
// one to its 84 neighbours), a dense one hexamer by hexamer.
template <class F>
void for_each_accepted(const hexamer::Bits& dict, std::size_t bits, F use) {
    // `bits` must be the number of bits set in `dict`. The sparse way does up to 84 map updates
    // per set bit, so it is used while that stays below the number of possible hexamers, which is
    // up to 135 602 bits. Both ways give the same hexamers, each once, but the sparse one in no
    // fixed order, so `use` must not depend on the order.
    if (bits * 84 >= hexamer::kAminoHexamers) {
        for (std::uint32_t h = 0; h < hexamer::kBits; ++h)
            if (hexamer::is_amino_index(h) && hexamer::accepts(dict, h)) use(h);
        return;
    }
    std::unordered_map<std::uint32_t, int> neighbours;
    for (std::uint32_t h = 0; h < hexamer::kBits; ++h) {
        // Skips an empty byte in one step: at h = 16 the OR gives 23 and the loop's increment 24,
        // the first bit of the next byte.
        if (!dict[h >> 3]) {
            h |= 7;
            continue;
        }
        if (!hexamer::test(dict, h) || !hexamer::is_amino_index(h)) continue;
        use(h);
        for (int shift = 0; shift < 24; shift += 4) {
            std::uint32_t own = (h >> shift) & 15, base = h & ~(std::uint32_t{15} << shift);
            // Only neighbours that are not set themselves are counted. Set ones are passed to
            // `use` on their own turn, and counting them as well would report them twice.
            for (std::uint32_t c = 1; c <= hexamer::kGroups; ++c) {
                std::uint32_t n = base | (c << shift);
                if (c != own && !hexamer::test(dict, n)) ++neighbours[n];
            }
        }
    }
    for (const auto& [n, count] : neighbours)
        if (count > hexamer::kNeighbourQuorum) use(n);
}

// Group shares of DNA of random bases translated: each of the 61 sense
// codons alike.
std::array<double, 16> random_dna_groups() {
    // One letter per codon, with the stops as '*'. A group gets the share of its codons: S and T
    // together have 6 + 4 of the 61, so their group gets 10/61. The entry for code 0 stays 0.
    const char* code = "FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";
    std::array<double, 16> share{};
    int sense = 0;
    for (const char* c = code; *c; ++c)
        if (*c != '*') {
            share[hexamer::group_table()[static_cast<unsigned char>(*c)]] += 1;
            ++sense;
        }
    for (double& v : share) v /= sense;
    return share;
}

// Share of the hexamers of stop-free runs in `texts` that `dict` accepts;
// negative when there is none.
double accepted_share(const hexamer::Bits& dict, const std::vector<std::string>& texts) {
    // A run of n letters has n - 5 overlapping windows, so 8 letters give 3 and fewer than 6 give
    // none. Windows never cross from one run or text into the next. The -1 for no windows lets
    // report_hits tell "nothing to measure" from a true share of 0.
    long long windows = 0, hits = 0;
    for (const auto& aa : texts)
        for_each_run(group_codes(aa), [&](const std::uint8_t* c, std::size_t n) {
            for (std::size_t k = 0; k + 6 <= n; ++k) {
                ++windows;
                hits += hexamer::accepts(dict, hexamer::index_of(c + k));
            }
        });
    return windows ? static_cast<double>(hits) / static_cast<double>(windows) : -1;
}

// Proteins left out by the holdout are counted in `held_out` or `similar` only. `proteins`,
// `residues` and `letters` describe what went into the dictionary, which matters because `letters`
// also shapes the substitution table.
struct ProteinStats {
    long files = 0, proteins = 0, held_out = 0, similar = 0;
    long long residues = 0;
    std::array<long long, 256> letters{};  // by upper-case letter
};

// Reads a FASTA file, calling `use(title, sequence)` per protein; letters
// before the first title are passed over.
template <class F>
bool read_fasta(const std::string& path, F use) {
    std::string text, error;
    if (!flatfile::read_file(path, &text, &error)) {
        std::fprintf(stderr, "orvellacite-mkdict: %s\n", error.c_str());
        return false;
    }
    std::vector<flatfile::Record> records;
    flatfile::Error e;
    if (!flatfile::read_records(text, true, &records, &e)) {
        std::fprintf(stderr, "orvellacite-mkdict: %s:%ld: %s\n", path.c_str(), e.line, e.message.c_str());
        return false;
    }
    bool any = false;
    for (const flatfile::Record& r : records) {
        // Records in other formats are passed over without a message. Only a file in which no
        // FASTA record is found counts as a failure.
        if (r.format != flatfile::Format::fasta) continue;
        use(r.title, r.letters);
        any = true;
    }
    if (!any) {
        std::fprintf(stderr, "orvellacite-mkdict: %s: no FASTA record\n", path.c_str());
        return false;
    }
    return true;
}

// Stop-free translations of the non-coding DNA of the entries, both
// strands, three frames; CDS (all of them, pseudogenes too) with 3 bases
// around, and held-out genes with their flanks, are masked.
std::vector<std::string> noncoding_translations(const std::vector<annotated::Entry>& entries, const annotated::Holdout& holdout,
                                                long long& bases) {
    std::vector<std::string> out;
    bases = 0;
    for (const auto& e : entries) {
        // An entry held out as a whole gives no background at all, not even from its other genes.
        if (holdout.holds_entry(e)) continue;
        long n = static_cast<long>(e.sequence.size());
        std::vector<char> mask(n, 0);
        // Takes 1-based inclusive positions and clips them to the sequence. With the margin of 3,
        // a part 10..20 covers 7..23, which are mask[6] to mask[22].
        auto cover = [&](long a, long b) {
            for (long p = std::max(1L, a); p <= std::min(n, b); ++p) mask[p - 1] = 1;
        };
        for (const auto& c : e.cds) {
            long lo = n, hi = 1;
            for (const auto& p : c.parts) {
                // Only the parts themselves are masked, so the introns of a gene that is not held
                // out stay in the background.
                cover(p.first - 3, p.last + 3);
                lo = std::min(lo, p.first);
                hi = std::max(hi, p.last);
            }
            // For a held-out gene the whole span from its lowest to its highest base goes, introns
            // included, with a wider flank on both sides.
            if (holdout.holds(e, c)) cover(lo - annotated::Holdout::kFlank, hi + annotated::Holdout::kFlank);
        }
        std::string plus;
        // Masked bases become N instead of being removed, because removal would join the DNA on
        // both sides of a gene into codons that do not exist. `bases` counts each unmasked
        // position once, though it is translated on both strands.
        for (long p = 0; p < n; ++p) {
            plus += mask[p] ? 'N' : e.sequence[p];
            bases += !mask[p];
        }
        for (const std::string& s : {plus, reverse_complement(plus)})
            for (int f = 0; f < 3; ++f) {
                std::string aa = translate_codons(s, f, s.size());
                std::size_t k = 0;
                // Cuts the translation at each stop and each X. Pieces of fewer than 6 residues
                // are dropped, as they hold no hexamer.
                while (k < aa.size()) {
                    std::size_t stop = aa.find_first_of("_X", k);
                    if (stop == std::string::npos) stop = aa.size();
                    if (stop - k >= 6) out.push_back(aa.substr(k, stop - k));
                    k = stop + 1;
                }
            }
    }
    return out;
}

// Identities of the related proteins' genes the report estimates hits for.
constexpr double kIdentities[3] = {0.9, 0.8, 0.7};

// splitmix64: a fixed sequence of draws in [0, 1), the same on every platform.
double next_draw(std::uint64_t& state) {
    // The state moves on by a fixed step and the mixing works on a copy. The last line keeps 53
    // bits, what a double holds exactly, and scales them by 2^-53, so the result stays below 1.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
}

// The share of the in-frame coding windows of genes whose proteins are
// `identity` identical to these that `dict` accepts: each hexamer of the
// proteins (by count; every 64th distinct one beyond the first 65536) is
// drawn 8 times with each residue changed, with probability 1 - identity,
// to another group picked by the substitution table.
double diverged_share(const hexamer::Bits& dict, const neighbours::Table& substitution,
                      const std::vector<std::uint16_t>& count, double identity) {
    // A fixed seed on each call makes the report repeatable for the same input.
    std::uint64_t state = 1;
    double all = 0, hits = 0;
    long distinct = 0;
    for (std::uint32_t h = 0; h < hexamer::kBits; ++h) {
        // The counter moves only for hexamers that occur. The first 65536 are all taken, then
        // those whose running number divides by 64: the 65537th is skipped and the 65600th is the
        // next one used. This bounds the work for large protein sets.
        if (!count[h] || (distinct++ >= 65536 && distinct % 64)) continue;
        for (int draw = 0; draw < 8; ++draw) {
            std::uint32_t v = h;
            for (int pos = 0; pos < 6; ++pos) {
                // Each position is left alone with probability `identity`. The second draw, which
                // picks the new group, is made only when the residue changes.
                if (next_draw(state) >= 1 - identity) continue;
                const int a = static_cast<int>((h >> (20 - 4 * pos)) & 15);
                double pick = next_draw(state);
                // Stays in force when rounding leaves the table's shares just short of the draw
                // and the loop below never gets under zero. The residue then still changes to
                // another group.
                int b = a == hexamer::kGroups ? hexamer::kGroups - 1 : hexamer::kGroups;  // the last group that is not a
                for (int g = 1; g <= hexamer::kGroups; ++g) {
                    if (g == a) continue;
                    // Walks through the shares until the draw is used up: with shares of 0.5, 0.3
                    // and 0.2 and a draw of 0.6, the first leaves 0.1, the second takes it below
                    // zero, and the second group is chosen.
                    if ((pick -= substitution[a][g]) < 0) {
                        b = g;
                        break;
                    }
                }
                v = neighbours::with_group(v, pos, b);
            }
            // Each draw weighs as much as the hexamer's count, since a common hexamer makes up
            // more of the windows in real genes.
            all += count[h];
            hits += hexamer::accepts(dict, v) ? count[h] : 0;
        }
    }
    return all > 0 ? hits / all : -1;
}

// The share of in-frame coding and of non-coding windows the analysis will
// find in `dict`, measured on the entries when there are any, else
// estimated; warnings for a dictionary that will mislead the analysis.
void report_hits(const ProteinStats& st, const hexamer::Bits& dict, const neighbours::Table& substitution,
                 const std::vector<std::uint16_t>& count, const std::vector<annotated::Entry>& entries,
                 const annotated::Holdout& holdout, double density, double random_hits, bool aligned) {
    // Negative means not known yet. Measured values are tried first, each estimate below fills in
    // only what is still negative, and a coding share that stays unknown gives no warning.
    double coding = -1, noncoding = -1;
    if (!entries.empty()) {
        std::vector<std::string> cds;
        for (const auto& e : entries)
            for (const auto& c : e.cds)
                if (!c.is_pseudogene()) cds.push_back(c.translation);
        long long bases = 0;
        coding = accepted_share(dict, cds);
        noncoding = accepted_share(dict, noncoding_translations(entries, holdout, bases));
        if (coding >= 0)
            std::printf("hits expected: %.4f of the in-frame coding windows (measured on %zu CDS of the --genes entries)\n",
                        coding, cds.size());
        if (noncoding >= 0)
            std::printf("hits expected: %.4f of the non-coding windows (measured on %lld non-coding bases, translated)\n",
                        noncoding, bases);
    }
    const char* coding_what = "";
    // `count` is empty for the score method, so without measured genes that method gets no coding
    // estimate.
    if (coding < 0 && !count.empty()) {
        // The proteins' own hexamers are an upper bound, met only by these
        // very proteins' genes; the warning goes by the genes of proteins
        // 80 % identical to them.
        double own = 0, own_hits = 0;
        for (std::uint32_t h = 0; h < hexamer::kBits; ++h) {
            own += count[h];
            own_hits += count[h] && hexamer::accepts(dict, h) ? count[h] : 0;
        }
        if (own > 0) {
            double diverged[3];
            for (int k = 0; k < 3; ++k) diverged[k] = diverged_share(dict, substitution, count, kIdentities[k]);
            coding = diverged[1];
            // Genes of the --aligned-to sequences hold their own aligned words.
            coding_what = aligned ? " of genes of proteins 80 % identical to these, outside the sequences aligned to"
                                  : " of genes of proteins 80 % identical to these";
            std::printf("hits expected: %.4f of the in-frame coding windows of these proteins' own genes (upper estimate: "
                        "their own hexamers); %.4f / %.4f / %.4f of those of proteins 90 / 80 / 70 %% identical to these "
                        "(estimate: their hexamers with residues changed to other groups by BLOSUM62)\n",
                        own_hits / own, diverged[0], diverged[1], diverged[2]);
        }
    }
    // `random_hits` comes from run, which sums it while it walks the accepted hexamers.
    if (noncoding < 0) {
        noncoding = random_hits;
        std::printf("hits expected: %.4f of the non-coding windows (estimate: random DNA translated)\n", noncoding);
    }
    const char* tool = "orvellacite-mkdict";
    if (coding >= 0 && coding < 0.9)
        std::fprintf(stderr, "%s: warning: only %.2f of the in-frame coding windows%s will be hits (below 0.9): genes will look non-coding\n",
                     tool, coding, coding_what);
    if (noncoding > 0.3)
        std::fprintf(stderr, "%s: warning: %.2f of the non-coding windows will be hits (above 0.3): non-coding DNA will look coding\n",
                     tool, noncoding);
    // The density is taken over all 2^24 bits, of which at most 11 390 625 can be hexamers, so a
    // full dictionary reaches only about 0.68. The limit of 0.02 is about 335 500 set bits.
    if (density < 0.02)
        std::fprintf(stderr, "%s: warning: density %.2g is far below the bundled dictionary's 0.21: the analysis will find almost nothing with it\n",
                     tool, density);
    long long letters = 0, dna = 0;
    for (int c = 'A'; c <= 'Z'; ++c) letters += st.letters[c];
    for (char c : {'A', 'C', 'G', 'T', 'U', 'N'}) dna += st.letters[static_cast<unsigned char>(c)];
    // Integer form of "more than three quarters". A, C, G, T and N are amino acids too, so
    // ordinary proteins hold a fair number of them and a lower limit would warn about real protein
    // files.
    if (letters > 0 && dna * 4 > letters * 3)
        std::fprintf(stderr, "%s: warning: %lld of the %lld letters read are A, C, G, T, U or N: the input looks like DNA, "
                     "but the dictionary is made from protein sequences\n", tool, dna, letters);
}

// --aligned-to: sets the words of the sequences where the proteins align
// to them, as a run with the proteins as evidence does. False after a
// message when a file cannot be read.
bool add_aligned_words(const Options& o, hexamer::Bits& dict) {
    // The files are read a second time because run passes each sequence on to its counters and
    // keeps none.
    std::vector<extended::ProteinRecord> proteins;
    std::string error;
    for (const auto& path : o.proteins)
        if (!extended::read_protein_fasta(path, proteins, error)) {
            std::fprintf(stderr, "orvellacite-mkdict: %s\n", error.c_str());
            return false;
        }
    // The proteins are prepared once and the result serves every record of every file.
    const extended::PreparedProteins aligner = extended::prepare_proteins(proteins);
    long records = 0;
    std::size_t added = 0;
    std::vector<long> unmatched(proteins.size(), 0);  // records in which each protein matched nothing
    for (const auto& path : o.aligned_to) {
        std::string text;
        std::vector<flatfile::Record> read;
        flatfile::Error e;
        if (!flatfile::read_file(path, &text, &error)) {
            std::fprintf(stderr, "orvellacite-mkdict: %s\n", error.c_str());
            return false;
        }
        if (!flatfile::read_records(text, true, &read, &e)) {
            std::fprintf(stderr, "orvellacite-mkdict: %s:%ld: %s\n", path.c_str(), e.line, e.message.c_str());
            return false;
        }
        for (const flatfile::Record& r : read) {
            extended::AlignReport report;
            added += app::add_aligned_words(dict, r.letters, aligner, &report);
            ++records;
            for (std::size_t p : report.unmatched) ++unmatched[p];
        }
    }
    // A protein matched nowhere when its tally equals the number of records: with 3 records, a
    // tally of 2 means that it matched in one of them.
    const long nowhere = records > 0 ? std::count(unmatched.begin(), unmatched.end(), records) : 0;
    std::printf("aligned to %ld sequence record(s): %ld of %zu proteins matched, %zu words added\n", records,
                static_cast<long>(proteins.size()) - nowhere, proteins.size(), added);
    return true;
}

// Relies on the checks of parse_options, such as the presence of entries wherever a background is
// needed. The output file is opened only at the very end, so an earlier failure returns before it
// is touched.
int run(const Options& o) {
    annotated::Holdout holdout;
    std::string error;
    if (!o.holdout.empty() && !holdout.load(o.holdout, error)) {
        std::fprintf(stderr, "orvellacite-mkdict: %s\n", error.c_str());
        return 1;
    }
    std::vector<annotated::Entry> entries;
    for (const auto& g : o.genes)
        if (!annotated::read_entries(g, entries, error)) {
            std::fprintf(stderr, "orvellacite-mkdict: %s\n", error.c_str());
            return 1;
        }
    // 8-residue words of the held-out translations, to spot their copies.
    std::unordered_set<std::uint64_t> held_words;
    // Translations shorter than 8 residues add no word. When no held-out gene is found the set
    // stays empty and the comparison below is skipped.
    if (o.drop_similar >= 0)
        for (const auto& e : entries)
            for (const auto& c : e.cds)
                if (holdout.holds(e, c))
                    for (std::size_t k = 0; k + 8 <= c.translation.size(); ++k) held_words.insert(word8(c.translation.data() + k));

    const bool want_seen = o.method != Method::score;
    // --min-score needs the chains as well, even when nothing is filled, because it tests each
    // seen hexamer against its score.
    const bool want_score = o.method == Method::score || o.fill > 0 || o.has_min_score;
    // The seen method's counts (none for the score method alone).
    std::optional<dictbuild::ProteinHexamers> seen;
    if (want_seen) seen.emplace();
    Markov coding(o.order);
    ProteinStats st;
    for (const auto& path : o.proteins) {
        bool ok = read_fasta(path, [&](const std::string& title, const std::string& seq) {
            // Held-out proteins leave before anything is counted, so they affect neither the
            // hexamers, nor the chain, nor the letter statistics.
            if (holdout.holds_title(title)) {
                ++st.held_out;
                return;
            }
            if (!held_words.empty() && seq.size() >= 8) {
                // A sequence of 107 residues has 100 words, so with --drop-similar 0.3 it is left
                // out when 30 or more occur in held-out translations. The test for at least one
                // shared word keeps a share of 0 from dropping every protein.
                std::size_t shared = 0, words = seq.size() - 7;
                for (std::size_t k = 0; k < words; ++k) shared += held_words.count(word8(seq.data() + k));
                if (static_cast<double>(shared) >= o.drop_similar * static_cast<double>(words) && shared > 0) {
                    ++st.similar;
                    return;
                }
            }
            ++st.proteins;
            st.residues += static_cast<long long>(seq.size());
            for (char ch : seq) ++st.letters[static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(ch)))];
            // Both branches below hand their runs to this one callback, so the chain is trained in
            // the same way with or without the seen counts.
            auto markov = [&](const std::uint8_t* c, std::size_t n) {
                if (want_score) coding.add(c, n);
            };
            if (seen) seen->add(seq, markov);
            else for_each_run(group_codes(seq), markov);
        });
        if (!ok) return 1;
        ++st.files;
    }

    std::printf("read %ld protein file(s): %ld proteins, %lld residues", st.files, st.proteins, st.residues);
    if (st.held_out || st.similar) std::printf(" (left out: %ld held out, %ld similar to held-out genes)", st.held_out, st.similar);
    std::printf("\n");
    std::vector<std::uint16_t> count, proteins;
    if (seen) {
        // The tables are moved out of `seen`, not copied, and the object is then released before
        // the score tables are allocated.
        count = std::move(seen->count);
        proteins = std::move(seen->proteins);
        seen.reset();
    }

    std::vector<float> score;
    std::vector<std::uint16_t> background_count;  // --min-ratio: hexamers of the background
    long long background_hexamers = 0;
    if (want_score || o.min_ratio >= 0) {
        long long bases = 0;
        auto background_text = noncoding_translations(entries, holdout, bases);
        Markov background(o.background_order);
        // An empty vector doubles as the sign that --min-ratio is off; the callback below and
        // common_enough both test for it.
        if (o.min_ratio >= 0) background_count.assign(hexamer::kBits, 0);
        for (const auto& aa : background_text) {
            auto codes = group_codes(aa);
            for_each_run(codes, [&](const std::uint8_t* c, std::size_t n) {
                background.add(c, n);
                if (background_count.empty()) return;
                for (std::size_t k = 0; k + 6 <= n; ++k) {
                    std::uint16_t& b = background_count[hexamer::index_of(c + k)];
                    // Stops at the top of 16 bits, since wrapping round to 0 would make the
                    // commonest background hexamer look absent. The total in `background_hexamers`
                    // goes on counting.
                    if (b < 65535) ++b;
                    ++background_hexamers;
                }
            });
        }
        // Without this stop the background would have no counts at all, and every score would be
        // measured against an even spread of the groups.
        if (background.letters == 0) {
            std::fprintf(stderr, "orvellacite-mkdict: no non-coding DNA in the --genes files for the background\n");
            return 1;
        }
        std::printf("background: %lld non-coding bases, %llu stop-free translated residues\n", bases,
                    static_cast<unsigned long long>(background.letters));
        if (want_score) {
            if (coding.letters == 0) {
                std::fprintf(stderr, "orvellacite-mkdict: no protein residues for the score method\n");
                return 1;
            }
            // Both chains have seen all their letters by now, and score_all reads tables that only
            // finish fills.
            coding.finish();
            background.finish();
            score = score_all(coding, background);
        }
    }
    // --min-ratio: a hexamer that occurs in the background must be at least
    // that many times commoner, per hexamer read, in the proteins.
    long long protein_hexamers = 0;
    if (!background_count.empty())
        for (std::uint32_t h = 0; h < hexamer::kBits; ++h) protein_hexamers += count[h];
    // Compares the two rates by cross-multiplication, which avoids dividing by a zero total. With
    // 6 of 1 000 000 protein hexamers against 2 of 500 000 in the background, the protein rate is
    // 1.5 times as high, so the hexamer is kept for R = 1.5 and dropped for R = 2. One that is
    // absent from the background always passes.
    auto common_enough = [&](std::uint32_t h) {
        if (background_count.empty() || background_count[h] == 0) return true;
        return static_cast<double>(count[h]) * static_cast<double>(background_hexamers) >=
               o.min_ratio * static_cast<double>(background_count[h]) * static_cast<double>(protein_hexamers);
    };

    // Built from the letters of the proteins kept, and used twice: to rank the variants here and
    // to simulate diverged genes in report_hits.
    const neighbours::Table substitution = neighbours::substitution_table(st.letters);
    hexamer::Bits dict(hexamer::kBytes, 0);
    if (want_seen) {
        // The table is empty at this point and each index is visited once, so this count equals
        // the bits set. The number of added variants is taken from it below.
        std::size_t seen_set = 0;
        for (std::uint32_t h = 0; h < hexamer::kBits; ++h)
            if (count[h] >= o.min_count && proteins[h] >= o.min_proteins && (!o.has_min_score || score[h] >= o.min_score) &&
                common_enough(h)) {
                hexamer::set(dict, h);
                ++seen_set;
            }
        std::printf("seen hexamers kept: %zu\n", seen_set);
        if (o.neighbours > 0) {
            dictbuild::add_neighbours(dict, substitution, o.neighbours);
            std::printf("neighbour variants added: %zu (the %d likeliest of each kept hexamer)\n",
                        hexamer::count_bits(dict) - seen_set, o.neighbours);
        }
    }
    // Comes after the variants, so aligned words get no variants of their own, and before the
    // filling, so they count towards its target.
    if (!o.aligned_to.empty() && !add_aligned_words(o, dict)) return 1;
    if (!score.empty()) {
        // The share is of the possible hexamers, not of all bits, and 0.5 rounds to the nearest
        // whole number. A fill of 0.2 aims at 2 278 125 bits; with 1 500 000 already set, 778 125
        // are added. If the target is already met, nothing is removed.
        std::size_t target = static_cast<std::size_t>(o.fill * static_cast<double>(hexamer::kAminoHexamers) + 0.5);
        std::size_t have = hexamer::count_bits(dict);
        if (target > have) {
            // Best scores first; ties go to the lower index, so the result is reproducible.
            std::vector<std::uint32_t> cand;
            cand.reserve(hexamer::kAminoHexamers);
            for (std::uint32_t h = 0; h < hexamer::kBits; ++h)
                if (hexamer::is_amino_index(h) && !hexamer::test(dict, h)) cand.push_back(h);
            std::size_t need = std::min(target - have, cand.size());
            auto better = [&](std::uint32_t a, std::uint32_t b) { return score[a] != score[b] ? score[a] > score[b] : a < b; };
            // Only the set of the best `need` candidates matters, not their order, so a partial
            // selection replaces a full sort of up to 11 million entries. Because `better` never
            // calls two different indices equal, the chosen set is unique.
            std::nth_element(cand.begin(), cand.begin() + static_cast<long>(need), cand.end(), better);
            for (std::size_t k = 0; k < need; ++k) hexamer::set(dict, cand[k]);
            std::printf("scored hexamers added: %zu\n", need);
        }
    }

    std::size_t bits = hexamer::count_bits(dict);
    std::size_t accepted = 0;
    double random_hits = 0;  // share of random translated DNA accepted
    const auto random_groups = random_dna_groups();
    for_each_accepted(dict, bits, [&](std::uint32_t h) {
        ++accepted;
        // The six positions are treated as independent, so the product is the chance that six
        // random sense codons give this hexamer. Summed over the accepted ones it is the share of
        // random windows that will be hits.
        double p = 1;
        for (int k = 0; k < 6; ++k) p *= random_groups[(h >> (4 * k)) & 15];
        random_hits += p;
    });
    // Two denominators are in use: a fill of 0.2 of the possible hexamers shows up as a density of
    // about 0.136 here.
    const double density = static_cast<double>(bits) / hexamer::kBits;
    std::printf("density: %zu bits set, %.4f of all 16777216 bits, %.4f of the 11390625 amino-acid hexamers\n", bits,
                density, static_cast<double>(bits) / hexamer::kAminoHexamers);
    std::printf("accepted by the frame maps (set, or more than 36 neighbours set): %.4f of the amino-acid hexamers\n",
                static_cast<double>(accepted) / hexamer::kAminoHexamers);
    report_hits(st, dict, substitution, count, entries, holdout, density, random_hits, !o.aligned_to.empty());

    atomic_file::AtomicFile out;
    // The conditions run from left to right, so commit is reached only after all bytes were handed
    // over. A short fwrite sets no message of its own, so an empty `error` is filled from errno.
    if (!out.open(o.out, &error) ||
        std::fwrite(dict.data(), 1, dict.size(), out.file()) != dict.size() || !out.commit(&error)) {
        if (error.empty()) error = std::strerror(errno);
        std::fprintf(stderr, "orvellacite-mkdict: %s: cannot write: %s\n", o.out.c_str(), error.c_str());
        return 1;
    }
    std::printf("wrote %s (%zu bytes)\n", o.out.c_str(), dict.size());
    return 0;
}

}  // namespace

// parse_options goes in ahead of run because run takes the combinations of options as already
// checked.
int main(int argc, char** argv) {
    cleanup::install("orvellacite-mkdict");
    return cli::run_tool(argc, argv, parse_options, run);
}
