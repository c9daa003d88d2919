/*
 * Aligns proteins to both strands of a DNA sequence and turns the matches into hints for the gene
 * search: coding parts, introns, start and stop codons. Proteins are indexed by short seeds of
 * grouped residues; each strand is translated in three frames, and seed hits are extended without
 * gaps into segments. Segments of one protein are chained into regions, and between neighbours in
 * a chain a splice junction is sought that carries the protein across. Strand coordinates are
 * 0-based and half-open until a hint is written, when they become 1-based forward positions.
 */
#include "extended/protein_align.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <cstdint>
#include <sstream>
#include <unordered_map>

#include "extended/model.h"
#include "sequence/blosum62.h"
#include "sequence/flatfile.h"

namespace extended {
namespace {

// Residue codes: the 20 amino acids in BLOSUM order, then stop, then unknown.
constexpr const char* kResidues = blosum62::kLetters;
constexpr std::uint8_t kStop = 20, kUnknown = 21;

constexpr int kStopScore = -20;  // no segment runs through a stop codon

// Built once, on the first call. Both letter cases map to the same code, and a byte that is
// neither a residue letter nor '*' becomes unknown, so gap signs and ambiguity letters need no
// special care later.
const std::array<std::uint8_t, 256>& residue_table() {
    static const std::array<std::uint8_t, 256> t = [] {
        std::array<std::uint8_t, 256> r;
        r.fill(kUnknown);
        for (int k = 0; k < 20; ++k) {
            r[static_cast<unsigned char>(kResidues[k])] = static_cast<std::uint8_t>(k);
            r[static_cast<unsigned char>(std::tolower(kResidues[k]))] = static_cast<std::uint8_t>(k);
        }
        r['*'] = kStop;
        return r;
    }();
    return t;
}

// The stop and unknown checks come first because the BLOSUM lookup is reached only with codes
// below 20.
int score(std::uint8_t a, std::uint8_t b) {
    if (a == kStop || b == kStop) return kStopScore;
    if (a == kUnknown || b == kUnknown) return -1;
    return blosum62::kScores[a][b];
}

// Seed groups: LVIM, C, A, G, ST, P, FYW, EDNQ, KR, H; stops and unknowns none.
constexpr int kSeedLength = 5, kSeedGroups = 10;
const std::array<std::int8_t, 22>& seed_groups() {
    static const std::array<std::int8_t, 22> g = [] {
        std::array<std::int8_t, 22> t;
        t.fill(-1);
        const char* groups[kSeedGroups] = {"LVIM", "C", "A", "G", "ST", "P", "FYW", "EDNQ", "KR", "H"};
        for (int k = 0; k < kSeedGroups; ++k)
            for (const char* c = groups[k]; *c; ++c) t[residue_table()[static_cast<unsigned char>(*c)]] = static_cast<std::int8_t>(k);
        return t;
    }();
    return g;
}

// Seed key of the 5 residues at `r`, -1 when one has no group.
int seed_key(const std::uint8_t* r) {
    // The groups are read as decimal digits, so keys run from 0 to 99999: M A G I C has groups 0,
    // 2, 3, 0, 1 and gives 2301. Residues of one group are interchangeable, which lets a seed hit
    // survive similar substitutions.
    int key = 0;
    for (int k = 0; k < kSeedLength; ++k) {
        int g = seed_groups()[r[k]];
        if (g < 0) return -1;
        key = key * kSeedGroups + g;
    }
    return key;
}


// Standard genetic code, codons indexed 16 a + 4 b + c over ACGT.
std::uint8_t translate(const std::uint8_t* b) {
    static const char* kCode = "KNKNTTTTRSRSIIMIQHQHPPPPRRRRLLLLEDEDAAAAGGGGVVVV*Y*YSSSS*CWCLFLF";
    // Unknown bases have code 4 and would index outside the codon table. ATG is 0, 3, 2, hence
    // index 14, which is M.
    if (b[0] > 3 || b[1] > 3 || b[2] > 3) return kUnknown;
    return residue_table()[static_cast<unsigned char>(kCode[b[0] * 16 + b[1] * 4 + b[2]])];
}

// One strand read 5' to 3': its bases and the translations of its frames.
struct Strand {
    std::vector<std::uint8_t> bases;
    std::vector<std::uint8_t> aa[3];  // aa[g][k]: codon at g + 3k
    bool at(long i, int b) const { return i >= 0 && i < static_cast<long>(bases.size()) && bases[i] == b; }
};

// Only whole codons are translated, so the frames can differ in length: 10 bases give 3, 3 and 2
// codons.
Strand make_strand(std::vector<std::uint8_t> bases) {
    Strand s;
    s.bases = std::move(bases);
    long n = static_cast<long>(s.bases.size());
    for (int g = 0; g < 3; ++g)
        for (long i = g; i + 3 <= n; i += 3) s.aa[g].push_back(translate(&s.bases[i]));
    return s;
}

// An ungapped segment: protein [p, p + len) on strand frame g from codon k.
struct Segment {
    int g;
    long k, p, len;
    int score;
    long nt_begin() const { return g + 3 * k; }
    long nt_end() const { return g + 3 * (k + len); }
};

// A segment placed as an interval of the strand with the phase of its start.
struct Placed {
    long begin, end;  // strand coordinates, [begin, end)
    int phase;
};

// Extends a seed in both directions and keeps the best-scoring end on each side. The caller
// guarantees that the five seed residues fit in both the frame and the protein.
Segment extend(const std::vector<std::uint8_t>& frame, const std::vector<std::uint8_t>& prot, int g, long k, long p,
               int xdrop) {
    int seed = 0;
    for (int j = 0; j < kSeedLength; ++j) seed += score(frame[k + j], prot[p + j]);
    long lo = 0, hi = kSeedLength;
    int best_r = 0, run = 0;
    // The run starts at 0 behind the seed, so hi never falls below the seed's own length. The walk
    // stops once the run is more than xdrop below its best, and the residues after the best point
    // are left out.
    for (long j = kSeedLength; k + j < static_cast<long>(frame.size()) && p + j < static_cast<long>(prot.size()); ++j) {
        run += score(frame[k + j], prot[p + j]);
        if (run > best_r) best_r = run, hi = j + 1;
        if (run < best_r - xdrop) break;
    }
    int best_l = 0;
    run = 0;
    for (long j = 1; k - j >= 0 && p - j >= 0; ++j) {
        run += score(frame[k - j], prot[p - j]);
        if (run > best_l) best_l = run, lo = j;
        if (run < best_l - xdrop) break;
    }
    // lo counts the residues gained on the left, so both starts move back by the same amount and
    // the segment stays on its diagonal.
    return Segment{g, k - lo, p - lo, hi + lo, seed + best_r + best_l};
}

// Builds the index as a counting sort in two identical walks over the proteins: the first counts,
// the second places. The hits of a key then lie in hits[row[key]] up to, but not including,
// hits[row[key + 1]]. Proteins shorter than a seed add nothing.
SeedIndex index_seeds(const std::vector<std::vector<std::uint8_t>>& prots) {
    int keys = 1;
    for (int k = 0; k < kSeedLength; ++k) keys *= kSeedGroups;
    SeedIndex ix;
    ix.row.assign(static_cast<std::size_t>(keys) + 1, 0);
    auto each = [&](auto use) {
        for (std::uint32_t q = 0; q < prots.size(); ++q)
            for (std::size_t p = 0; p + kSeedLength <= prots[q].size(); ++p) {
                int key = seed_key(&prots[q][p]);
                if (key >= 0) use(key, q, static_cast<std::uint32_t>(p));
            }
    };
    // Counting one slot ahead makes the running sum below turn row[key] into the start of that
    // key's hits.
    each([&](int key, std::uint32_t, std::uint32_t) { ++ix.row[key + 1]; });
    for (int k = 0; k < keys; ++k) ix.row[k + 1] += ix.row[k];
    ix.hits.resize(ix.row.back());
    // A copy of the starts serves as write cursors, so row itself stays intact for lookups.
    std::vector<std::uint32_t> fill(ix.row.begin(), ix.row.end() - 1);
    each([&](int key, std::uint32_t q, std::uint32_t p) { ix.hits[fill[key]++] = {q, p}; });
    return ix;
}

// Segments of every protein on one strand, grouped by protein.
std::vector<std::vector<Segment>> find_segments(const Strand& s, const std::vector<std::vector<std::uint8_t>>& prots,
                                                const SeedIndex& ix, const AlignOptions& o) {
    std::vector<std::vector<Segment>> out(prots.size());
    for (int g = 0; g < 3; ++g) {
        const auto& frame = s.aa[g];
        // The end of the last extension on each diagonal: seeds inside it are done.
        std::unordered_map<std::uint64_t, long> reached;
        for (long k = 0; k + kSeedLength <= static_cast<long>(frame.size()); ++k) {
            int key = seed_key(&frame[k]);
            if (key < 0) continue;
            for (std::uint32_t h = ix.row[key]; h < ix.row[key + 1]; ++h) {
                auto [q, p] = ix.hits[h];
                // Seeds with the same k - p lie on one diagonal of a protein. The added 2^31 keeps
                // the difference non-negative, and the shift by 33 bits leaves room for it below
                // the protein number, so proteins do not mix.
                std::uint64_t diag = (std::uint64_t{q} << 33) + static_cast<std::uint64_t>(k - p + (1L << 31));
                auto it = reached.find(diag);
                // k only grows within a frame, so remembering the latest end on a diagonal is
                // enough to skip seeds already covered.
                if (it != reached.end() && k < it->second) continue;
                Segment seg = extend(frame, prots[q], g, k, p, o.xdrop);
                // Recorded before the score test, so the seeds inside a weak segment are not
                // extended again either.
                reached[diag] = seg.k + seg.len;
                if (seg.score >= o.min_segment_score) out[q].push_back(seg);
            }
        }
    }
    return out;
}

// Chains of segments in protein and strand order; the best few regions.
std::vector<std::vector<Segment>> chain_segments(std::vector<Segment> segs, const AlignOptions& o) {
    // With segments sorted by start, each possible predecessor comes before its successor, and one
    // pass over j fills the best chain totals.
    std::sort(segs.begin(), segs.end(), [](const Segment& a, const Segment& b) { return a.nt_begin() < b.nt_begin(); });
    std::size_t m = segs.size();
    std::vector<long> total(m);
    std::vector<long> prev(m, -1);
    for (std::size_t j = 0; j < m; ++j) {
        // A segment counts by its excess over what chance gives: random ones add little.
        long own = segs[j].score - o.min_segment_score + 4;
        total[j] = own;
        for (std::size_t i = 0; i < j; ++i) {
            const Segment &a = segs[i], &b = segs[j];
            // Neighbours may overlap by up to 30 bases on the strand and by 10 residues in the
            // protein, because extensions often run a little past the true exon end. The later
            // segment must still start further on in the protein.
            if (a.nt_end() > b.nt_begin() + 30 || b.nt_begin() - a.nt_end() > o.max_intron) continue;
            if (a.p + a.len > b.p + 10 || b.p <= a.p) continue;
            // Residues missing between the segments need room in the DNA: a gap of 40 residues
            // asks for 120 bases, and with the slack of 30 at least 90 are required.
            if (b.nt_begin() - a.nt_end() < 3 * (b.p - a.p - a.len) - 30) continue;  // the protein's gap must fit
            long v = total[i] + own - 3;
            if (v > total[j]) total[j] = v, prev[j] = static_cast<long>(i);
        }
    }
    std::vector<std::vector<Segment>> regions;
    std::vector<bool> used(m, false);
    long best = 0;
    for (int r = 0; r < o.regions_per_protein; ++r) {
        long top = -1;
        for (std::size_t j = 0; j < m; ++j) {
            if (used[j]) continue;
            bool free = true;
            // A chain is offered only when none of its members belongs to a region taken before or
            // overlaps one.
            for (long i = prev[j]; i >= 0; i = prev[i]) free = free && !used[i];
            if (free && (top < 0 || total[j] > total[top])) top = static_cast<long>(j);
        }
        // Later regions must reach four fifths of the first one's total: with a best of 100, a
        // second at 80 is kept and one at 79 ends the search.
        if (top < 0 || total[top] < o.min_chain_score || (r > 0 && 5 * total[top] < 4 * best)) break;
        if (r == 0) best = total[top];
        std::vector<Segment> chain;
        // The prev links lead from the last segment to the first, so the chain is collected
        // backwards and then reversed.
        for (long i = top; i >= 0; i = prev[i]) chain.push_back(segs[i]), used[i] = true;
        std::reverse(chain.begin(), chain.end());
        // Drop whatever overlaps the region on the strand: the same locus again.
        long lo = chain.front().nt_begin(), hi = chain.back().nt_end();
        for (std::size_t j = 0; j < m; ++j)
            if (segs[j].nt_end() > lo && segs[j].nt_begin() < hi) used[j] = true;
        regions.push_back(std::move(chain));
    }
    return regions;
}

// The donor d of the best intron between segments a and b, with its
// acceptor c, such that the spliced codons match the protein across the
// junction without gaps. False when none does.
bool best_junction(const Strand& s, const std::vector<std::uint8_t>& prot, const Segment& a, const Segment& b,
                   long& donor, long& acceptor) {
    constexpr long kReach = 12;  // residues either side of the junction
    constexpr long kMinIntron = 30;
    // The window runs from up to 12 residues before the junction area to up to 12 after it,
    // clipped to the two segments. la is the base where residue qa starts in a's frame, and rb the
    // base just after residue qb - 1 in b's.
    long qa = std::max(a.p, std::min(a.p + a.len, b.p) - kReach);
    long qb = std::min(b.p + b.len, std::max(b.p, a.p + a.len) + kReach);
    if (qb - qa < 2) return false;
    long la = a.nt_begin() + 3 * (qa - a.p), rb = b.nt_begin() + 3 * (qb - b.p);
    long m = qb - qa;
    int best = -1000000;
    bool found = false;
    std::vector<std::uint8_t> spliced(static_cast<std::size_t>(3 * m));
    for (long d = la; d <= la + 3 * m; ++d) {
        if (!s.at(d, 2) || !(s.at(d + 1, 3) || s.at(d + 1, 1))) continue;
        // The spliced window always has 3 m bases, so each donor allows just one acceptor. With la
        // = 100, rb = 1000 and m = 10, donor 112 leaves 12 bases on the left and 18 on the right,
        // hence acceptor 982.
        long c = rb - 3 * m + (d - la);
        if (c - d < kMinIntron || !s.at(c - 2, 0) || !s.at(c - 1, 2) || c > rb) continue;
        std::copy(s.bases.begin() + la, s.bases.begin() + d, spliced.begin());
        std::copy(s.bases.begin() + c, s.bases.begin() + rb, spliced.begin() + (d - la));
        int v = s.at(d + 1, 3) ? 0 : -4;  // GC donors are rarer
        // Scoring the spliced bases also covers a codon split by the intron, which neither segment
        // shows whole.
        for (long j = 0; j < m; ++j) v += score(translate(&spliced[3 * j]), prot[qa + j]);
        if (v > best) best = v, donor = d, acceptor = c, found = true;
    }
    // The two output positions count only when this returns true; they may have been written even
    // if the best score is not positive.
    return found && best > 0;
}

// The parts of segments outside the region's introns: no CDS evidence
// inside DNA the spliced search placed as intron.
std::vector<Placed> outside_introns(const std::vector<Placed>& placed, const std::vector<std::pair<long, long>>& introns) {
    std::vector<Placed> out;
    for (const Placed& p : placed) {
        std::vector<Placed> pieces{p};
        for (const auto& [d, c] : introns) {
            std::vector<Placed> next;
            for (const Placed& q : pieces) {
                // A piece clear of the intron stays whole; otherwise the parts on either side
                // remain, and a piece wholly inside vanishes.
                if (q.end <= d || q.begin >= c) {
                    next.push_back(q);
                    continue;
                }
                if (q.begin < d) next.push_back({q.begin, d, q.phase});
                // The first whole codon of q starts at q.begin + q.phase.
                if (q.end > c) next.push_back({c, q.end, static_cast<int>(((q.begin + q.phase - c) % 3 + 3) % 3)});
            }
            pieces = std::move(next);
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return out;
}

// Hints of one region in strand coordinates, turned to forward ones.
void add_region(const Strand& s, const std::vector<std::uint8_t>& prot, const std::vector<Segment>& chain, bool forward,
                long n, const std::string& source, Hints& out, AlignReport& report) {
    std::vector<Placed> placed;
    for (const Segment& seg : chain) placed.push_back({seg.nt_begin(), seg.nt_end(), 0});
    std::vector<std::pair<long, long>> introns;
    for (std::size_t j = 0; j + 1 < chain.size(); ++j) {
        const Segment &a = chain[j], &b = chain[j + 1];
        long d = 0, c = 0;
        if (b.nt_begin() - a.nt_end() < 30 && a.g == b.g) continue;  // one exon, broken by a poor stretch
        if (!best_junction(s, prot, a, b, d, c)) continue;
        // Ends are only ever trimmed to the junction, not stretched to it, so a cds hint covers
        // aligned bases alone.
        placed[j].end = std::min(placed[j].end, d);
        placed[j + 1].begin = std::max(placed[j + 1].begin, c);
        // When the part begins at the acceptor, it first holds the rest of the split codon: 100
        // bases from a's start to the donor leave 1 base of a codon, so 2 follow and the phase is
        // 2. A part that begins later keeps its own codon start, phase 0.
        if (placed[j + 1].begin == c) placed[j + 1].phase = static_cast<int>((3 - (d - a.nt_begin()) % 3) % 3);
        if (placed[j + 1].begin != c) placed[j + 1].phase = 0;
        introns.push_back({d, c});
    }
    // Segments may overlap on the strand, so one can reach into an intron found between two
    // others; each intron is therefore cut from all of them.
    placed = outside_introns(placed, introns);
    // With n = 100, the strand interval [10, 20) becomes 11 .. 20 on the forward strand and 81 ..
    // 90 when the strand is the reverse one.
    auto to_forward = [&](long begin, long end, long& first, long& last) {
        if (forward) first = begin + 1, last = end;
        else first = n - end + 1, last = n - begin;
    };
    char strand = forward ? '+' : '-';
    for (const Placed& p : placed) {
        // Parts shorter than a codon, including those trimmed to nothing, give no hint.
        if (p.end - p.begin < 3) continue;
        Hint h{HintKind::cds, 0, 0, strand, p.phase, 1.0, source};
        to_forward(p.begin, p.end, h.first, h.last);
        out.items.push_back(h);
        ++report.segments;
    }
    for (const auto& [d, c] : introns) {
        Hint h{HintKind::intron, 0, 0, strand, -1, 1.0, source};
        to_forward(d, c, h.first, h.last);
        out.items.push_back(h);
        ++report.introns;
    }
    const Segment &first = chain.front(), &last = chain.back();
    long start = first.nt_begin();
    // A start hint needs the alignment to begin at the protein's first residue, that residue to be
    // M and the DNA to read ATG there. prot[0] exists, because a segment holds at least one seed.
    if (first.p == 0 && prot[0] == residue_table()['M'] && s.at(start, 0) && s.at(start + 1, 3) && s.at(start + 2, 2)) {
        Hint h{HintKind::start, 0, 0, strand, -1, 1.0, source};
        to_forward(start, start + 3, h.first, h.last);
        out.items.push_back(h);
    }
    long end = last.nt_end();
    long stop_codon = end + 2 < static_cast<long>(s.bases.size()) ? translate(&s.bases[end]) : kUnknown;
    // The stop codon must follow directly after the protein's last residue; with fewer than three
    // bases left, the codon counts as unknown and no hint is given.
    if (last.p + last.len == static_cast<long>(prot.size()) && stop_codon == kStop) {
        Hint h{HintKind::stop, 0, 0, strand, -1, 1.0, source};
        to_forward(end, end + 3, h.first, h.last);
        out.items.push_back(h);
    }
}

}  // namespace

PreparedProteins prepare_proteins(const std::vector<ProteinRecord>& proteins) {
    PreparedProteins out;
    for (const auto& p : proteins) {
        // Trailing stops are removed, as their penalty would keep an alignment from reaching the
        // protein's end and so from giving a stop hint. Proteins left empty stay in the list,
        // which keeps indices equal to those of the input.
        std::vector<std::uint8_t> r;
        for (char c : p.residues) r.push_back(residue_table()[static_cast<unsigned char>(c)]);
        while (!r.empty() && r.back() == kStop) r.pop_back();
        out.names.push_back(p.name);
        out.codes.push_back(std::move(r));
    }
    out.seeds = index_seeds(out.codes);
    return out;
}

// Seeds are indexed anew on each call; to align many sequences, prepare the proteins once and use
// align_prepared.
Hints align_proteins(const std::string& sequence, const std::vector<ProteinRecord>& proteins,
                     const AlignOptions& options, AlignReport& report) {
    return align_prepared(sequence, prepare_proteins(proteins), options, report);
}

Hints align_prepared(const std::string& sequence, const PreparedProteins& proteins, const AlignOptions& options,
                     AlignReport& report) {
    Hints out;
    const std::vector<std::vector<std::uint8_t>>& prots = proteins.codes;
    const SeedIndex& ix = proteins.seeds;
    // Counts are added to what the report already holds, so one report can sum over several
    // sequences.
    report.proteins += static_cast<long>(prots.size());
    long n = static_cast<long>(sequence.size());
    std::vector<std::uint8_t> fwd(sequence.size()), rev(sequence.size());
    for (long i = 0; i < n; ++i) {
        // The complement is 3 - b, which swaps A with T and C with G; unknown bases stay 4 on both
        // strands.
        int b = base_code(sequence[i]);
        fwd[i] = static_cast<std::uint8_t>(b);
        rev[n - 1 - i] = static_cast<std::uint8_t>(b > 3 ? 4 : 3 - b);
    }
    std::vector<bool> matched(prots.size(), false);
    for (bool forward : {true, false}) {
        // Each base vector is used in one round only, so it can be moved into the strand.
        Strand s = make_strand(forward ? std::move(fwd) : std::move(rev));
        auto segs = find_segments(s, prots, ix, options);
        for (std::size_t q = 0; q < prots.size(); ++q) {
            for (const auto& chain : chain_segments(std::move(segs[q]), options)) {
                add_region(s, prots[q], chain, forward, n, proteins.names[q], out, report);
                ++report.regions;
                matched[q] = true;
            }
        }
    }
    for (std::size_t q = 0; q < prots.size(); ++q) {
        if (matched[q]) ++report.matched;
        else report.unmatched.push_back(q);
    }
    return out;
}

// Appends to `out` and keeps what was there. On failure, records read before the error may remain
// in it.
bool read_protein_fasta(const std::string& path, std::vector<ProteinRecord>& out, std::string& error) {
    std::string text, read_error;
    if (!flatfile::read_file(path, &text, &read_error)) {
        error = read_error;
        return false;
    }
    std::istringstream in(text);
    std::string line;
    long line_no = 0, letters = 0, dna_letters = 0;
    std::size_t first = out.size();
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '>') {
            // The name ends at the first blank: ">P1 kinase" gives "P1". An empty name is replaced
            // by a number taken from the record's place in `out`.
            std::string name = line.substr(1, line.find_first_of(" \t") - 1);
            out.push_back({name.empty() ? "protein" + std::to_string(out.size() + 1) : name, ""});
            continue;
        }
        for (char c : line) {
            if (std::isspace(static_cast<unsigned char>(c))) continue;
            // No record added by this file yet means no header was seen; the test also keeps
            // back() from reaching an earlier record.
            if (out.size() == first) {
                error = path + ":" + std::to_string(line_no) + ": sequence before the first '>' header";
                return false;
            }
            if (!std::isalpha(static_cast<unsigned char>(c)) && c != '*' && c != '-' && c != '.') {
                error = path + ":" + std::to_string(line_no) + ": '" + std::string(1, c) + "' is no amino-acid letter";
                return false;
            }
            char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            out.back().residues.push_back(u);
            ++letters;
            if (std::strchr("ACGTUN", u)) ++dna_letters;
        }
    }
    if (letters == 0) {
        error = path + ": no protein sequence in it";
        return false;
    }
    // A, C, G, T and N are amino-acid letters too, so only their share can tell: from 90 percent
    // on the file is refused. The check for zero letters comes first, as the message divides by
    // that count.
    if (dna_letters * 10 >= letters * 9) {
        error = path + ": looks like DNA (" + std::to_string(dna_letters * 100 / letters) +
                "% A, C, G, T, U or N): give proteins";
        return false;
    }
    return true;
}

}  // namespace extended
