// Region search and weighting, and the analysis pass itself.
//
// The pass answers every candidate from tables built once per pass from
// the finished frame maps: running counts of hits and of empty codon
// starts, the stop marks of each frame, the frame totals of the weight,
// and Fisher results kept by table. The exported functions below keep the
// literal scans and serve callers outside the pass.
#include "analysis/regions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/framemap.h"
#include "analysis/gene.h"
#include "analysis/report.h"
#include "analysis/sites.h"
#include "analysis/workspace.h"
#include "platform/bgi.h"
#include "platform/bios.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "splice/fisher.h"

namespace {

using bios::KEY_ESC;
constexpr int STOPPER = 777;
constexpr float BIG_THRESHOLD = 27000.0f;

inline int mod3(int v) { return ((v % 3) + 3) % 3; }
inline int start_phase(int f, int i1, int start) { return start == 1 ? PHASE_START_CODON : mod3(f + 1 - i1); }
inline int end_phase(int f, int i2, int stop) { return stop == STOPPER ? PHASE_STOP_CODON : mod3(f - i2); }
// First array index o of frame f: (o + 4) mod 3 = f.
inline int frame_origin(int f) { return mod3(f - 1); }

// Fisher results of the weight's tables (n, L - n, E, L - E), kept by
// (n, L, E): FISHER is a pure function of its cells. The key's 36 bits are
// mixed by an odd multiplier modulo 2^36, a bijection: the top bits of the
// product choose the slot and the rest, stored, tell the keys of a slot
// apart. The memo starts at 2^10 slots and doubles while it is a quarter
// full, up to 2^15 (256 KiB): a short run touches a few of its pages. The
// slots past the ones in use are never written, so they stay zero (empty).
struct FisherSlot {
    u32 tag;  // the mixed key below the slot's bits, plus 1; 0 marks an empty slot
    float value;
};
constexpr int FISHER_KEY_BITS = 36;
constexpr int FISHER_SLOT_BITS_FIRST = 10;
constexpr int FISHER_SLOT_BITS_MOST = 15;
constexpr int FISHER_COUNT_MAX = 4095;  // counts the 12-bit fields of the key hold
FisherSlot fisher_memo[1 << FISHER_SLOT_BITS_MOST];
int fisher_slot_bits = FISHER_SLOT_BITS_FIRST;
int fisher_filled;  // slots in use

// Doubles the slots in place: the entry of slot i moves to 2i or 2i + 1 by
// the top bit of its tag. Walking down, both are free when it is moved.
void fisher_memo_grow() {
    const int tag_bits = FISHER_KEY_BITS - fisher_slot_bits;
    for (int i = (1 << fisher_slot_bits) - 1; i >= 0; --i) {
        const FisherSlot entry = fisher_memo[i];
        if (entry.tag == 0) continue;
        fisher_memo[i].tag = 0;
        const u32 rest = entry.tag - 1;
        const u32 up = rest >> (tag_bits - 1);
        fisher_memo[2 * i + up] = {(rest & ((u32(1) << (tag_bits - 1)) - 1)) + 1, entry.value};
    }
    ++fisher_slot_bits;
}

float fisher_memoised(int n, int L, int E) {
    if (n < 0 || L < 0 || E < 0 || n > FISHER_COUNT_MAX || L > FISHER_COUNT_MAX || E > FISHER_COUNT_MAX)
        return FISHER(n, L - n, E, L - E);
    const u64 key = u64(n) | (u64(L) << 12) | (u64(E) << 24);
    const u64 mixed = (key * 0x9E3779B97F4A7C15ull) & ((u64(1) << FISHER_KEY_BITS) - 1);
    for (;;) {
        const int tag_bits = FISHER_KEY_BITS - fisher_slot_bits;
        FisherSlot& slot = fisher_memo[mixed >> tag_bits];
        const u32 tag = u32(mixed & ((u64(1) << tag_bits) - 1)) + 1;
        if (slot.tag == tag) return slot.value;
        if (slot.tag == 0) {
            if (fisher_slot_bits < FISHER_SLOT_BITS_MOST && 4 * (fisher_filled + 1) > (1 << fisher_slot_bits)) {
                fisher_memo_grow();
                continue;
            }
            ++fisher_filled;
        }
        slot.tag = tag;
        slot.value = FISHER(n, L - n, E, L - E);
        return slot.value;
    }
}

// The weight from the region's counts and its frame's totals.
int weight_from_counts(int L, int n, int Z, int S, int IDL1) {
    int N = IDL1 / 3 - 5 - S;
    if (N <= 0 || L <= 0) return 0;
    int E = static_cast<int>(Z * 1.0 / N * L);
    if (E > L) return 0;
    float p = fisher_memoised(n, L, E);
    float W = static_cast<float>((0.32 - p) * 100000.0 - 500 * n);
    return W < 0 ? 0 : static_cast<int>(W);
}

// Per-pass tables. The hit and empty counts change only at codon starts and
// are kept by codon start; the stop marks of each frame are kept as a list.
struct PassTables {
    int IDL1;
    i16 hits[3][3335];           // hits[f][k]: cells equal to 1 among the first k codon starts of f
    i16 empty[3][3335];          // empty[f][k]: cells 0 among the first k codon starts of f
    bool hits_by_row_kept;       // a cell off the codon starts is 1: hits counted by row as well
    i16 hits_by_row[3][10001];   // hits_by_row[f][p]: cells equal to 1 among rows 0 .. p - 1
    i16 stop_rows[3][10000];     // rows marked as a stop, ascending: stop_count[f] of them
    int stop_count[3];
    int zero_total[3];           // Z of the frame
    int stop_total[3];           // S of the frame
};
PassTables T;

// SEARCH_NEAREST_STOP from row p of frame f; *at is a place in the frame's
// list to start from, moved on for the next row when that lies further on.
int nearest_stop_from(int f, int p, int* at) {
    const i16* first = T.stop_rows[f];
    const i16* last = first + T.stop_count[f];
    const i16* s = first + *at;
    if (s > first && s[-1] >= p) s = std::lower_bound(first, s, p);
    while (s < last && *s < p) ++s;
    *at = static_cast<int>(s - first);
    return s < last ? *s + 1 : T.IDL1;
}

// Envelope of the weighed candidates: a range-maximum tree per frame,
// pushed into FRAME_FUN once the search ends.
constexpr int ENV_LEAVES = 16384;
i16 envelope[3][2 * ENV_LEAVES];

void envelope_clear() { std::memset(envelope, 0, sizeof envelope); }

void envelope_raise(int f, int lo, int hi, int value) {  // rows lo .. hi inclusive
    i16 v = static_cast<i16>(value);
    i16* t = envelope[f];
    for (int l = lo + ENV_LEAVES, r = hi + ENV_LEAVES + 1; l < r; l >>= 1, r >>= 1) {
        if (l & 1) { t[l] = std::max(t[l], v); ++l; }
        if (r & 1) { --r; t[r] = std::max(t[r], v); }
    }
}

// The raises of a pass, kept until the envelope is wanted: it is drawn
// only when drawing is on, and it stays in FRAME_FUN only when Esc ends
// the search (a finished pass overwrites it). A candidate with more than
// MOST_EMPTY_STORED empty codon starts weighs below the threshold whatever
// its p-value, so its weight is wanted only by the envelope: it is kept as
// its counts (value -1) and weighed when the envelope is built.
constexpr int MOST_EMPTY_STORED = 10;  // (0.32 - p) 100000 - 500 n < 27000 for n above
struct EnvelopeRaise {
    i16 f, lo, hi, value;
    int L, n;
};
std::vector<EnvelopeRaise> envelope_raises;

// A weight as the envelope holds it.
i16 envelope_value(int wes) { return static_cast<i16>(static_cast<int>(static_cast<float>(wes))); }

void envelope_apply(int IDL1) {
    for (int f = 0; f < 3; ++f) {
        i16* t = envelope[f];
        for (int i = 1; i < ENV_LEAVES; ++i) {
            t[2 * i] = std::max(t[2 * i], t[i]);
            t[2 * i + 1] = std::max(t[2 * i + 1], t[i]);
        }
        for (int p = 0; p < IDL1; ++p)
            FRAME_FUN[p][f] = std::max(FRAME_FUN[p][f], t[ENV_LEAVES + p]);
    }
}

// Candidate drawings: every one of a frame lies on the frame's row in the
// frame's colour, so the screen shows their union: the distinct end circles
// and the merged spans.
struct CandidateRow {
    bool centre[1024];
    int cover[1025];  // +1 at a span's first pixel, -1 after its last
    bool any;
};
CandidateRow candidate_rows[3];
int candidate_last_colour;

void candidates_clear() {
    if (platform::drawing()) std::memset(candidate_rows, 0, sizeof candidate_rows);
    candidate_last_colour = -1;
}

void candidate_draw(int f, int i1, int i2, float koeff) {
    if (!platform::drawing()) {  // nothing lands: only the colour the drawing leaves
        candidate_last_colour = f + 2;
        return;
    }
    int x1 = plot_x(50, i1, koeff), x2 = plot_x(50, i2, koeff);
    int y = 185 + 5 * f;
    candidate_last_colour = f + 2;
    if (x1 < 0 || x2 >= 1024 || x1 > x2) {  // outside the usual screen: draw at once
        bgi::setcolor(f + 2);
        bgi::circle(x1, y, 1);
        bgi::circle(x2, y, 1);
        bgi::line(x1, y, x2, y);
        return;
    }
    CandidateRow& row = candidate_rows[f];
    row.any = true;
    row.centre[x1] = row.centre[x2] = true;
    ++row.cover[x1];
    --row.cover[x2 + 1];
}

void candidates_flush() {
    for (int f = 0; f < 3 && platform::drawing(); ++f) {
        CandidateRow& row = candidate_rows[f];
        if (!row.any) continue;
        int y = 185 + 5 * f;
        bgi::setcolor(f + 2);
        for (int x = 0; x < 1024; ++x)
            if (row.centre[x]) bgi::circle(x, y, 1);
        int depth = 0, start = -1;
        for (int x = 0; x <= 1024; ++x) {
            depth += row.cover[x];
            if (depth > 0 && start < 0) start = x;
            if (depth == 0 && start >= 0) {
                bgi::line(start, y, x - 1, y);
                start = -1;
            }
        }
    }
    if (candidate_last_colour >= 0) bgi::setcolor(candidate_last_colour);
}

// Codon starts of frame f among rows 0 .. x - 1.
inline int codon_starts_below(int f, int x) {
    int o = frame_origin(f);
    return x > o ? (x - o + 2) / 3 : 0;
}

enum class Search { Big, Small };

// Walks every candidate of the pass; false when Esc ended the pass.
bool enumerate_candidates(Search kind, float koeff) {
    const int IDL1 = T.IDL1;
    int polls = 0;
    for (int f = 0; f < 3; ++f) {
        int stop_at = 0, right_from = 0;  // the left sites come in ascending order
        for (int j = 0; j < NSITEL; ++j) {
            // Esc is looked for at the first candidate and every 32nd after it.
            if (polls++ % 32 == 0 && bios::bioskey(1) == KEY_ESC) {
                bios::bioskey(0);
                return false;
            }
            const int i1 = LEFTKOOR[j];
            const int starter = LEFTSTART[j];
            if (starter == 1 && (i1 + 3) % 3 != f) continue;
            if (i1 < 1 || i1 > IDL1) continue;
            const int i2max = nearest_stop_from(f, i1 - 1, &stop_at);
            int stopper = 0;
            // The first right site past i1, found from the previous left site's.
            if (right_from > 0 && RIGHTKOOR[right_from - 1] > i1)
                right_from = static_cast<int>(std::upper_bound(RIGHTKOOR, RIGHTKOOR + right_from, i1) - RIGHTKOOR);
            while (right_from < NSITER && RIGHTKOOR[right_from] <= i1) ++right_from;
            int k = right_from;
            const int hits_below_i1 = T.hits[f][codon_starts_below(f, i1 - 1)];
            while (stopper != STOPPER && k < NSITER) {
                int i2 = RIGHTKOOR[k++];
                if (i2 >= i2max) {
                    i2 = i2max;
                    stopper = STOPPER;
                }
                const int length = i2 - i1 + 1;
                if (length < 20) continue;
                if (stopper == STOPPER && starter == 1 && length % 3 != 0) continue;
                const int hits = T.hits_by_row_kept ? T.hits_by_row[f][i2] - T.hits_by_row[f][i1 - 1]
                                                    : T.hits[f][codon_starts_below(f, i2)] - hits_below_i1;
                const float density = static_cast<float>(3.0 * hits / length - 0.6);
                if (density < 0) continue;

                if (kind == Search::Small) {
                    STORE_SMALL_REGION(i1, i2, f, starter, stopper);
                    continue;
                }
                candidate_draw(f, i1, i2, koeff);
                int L = 0, n = 0;
                const int lo = i1 - 1, hi = i2 - 18;
                if (hi > lo) {
                    const int below_hi = codon_starts_below(f, hi), below_lo = codon_starts_below(f, lo);
                    L = below_hi - below_lo;
                    n = T.empty[f][below_hi] - T.empty[f][below_lo];
                }
                if (n > MOST_EMPTY_STORED) {
                    envelope_raises.push_back(
                        {static_cast<i16>(f), static_cast<i16>(i1 - 1), static_cast<i16>(i2 - 1), -1, L, n});
                    continue;
                }
                const float wes = static_cast<float>(
                    weight_from_counts(L, n, T.zero_total[f], T.stop_total[f], IDL1));
                if (wes == 0) continue;
                STORE_BIG_REGION(i1, i2, f, wes, starter, stopper);
                envelope_raises.push_back({static_cast<i16>(f), static_cast<i16>(i1 - 1), static_cast<i16>(i2 - 1),
                                           envelope_value(static_cast<int>(wes)), L, n});
            }
        }
    }
    return true;
}

void show(int row, int colour, const char* text) {
    gotoxy(1, row);
    textcolor(colour);
    cprintf("%s", text);
}

}  // namespace

void (*search_regions_step_hook)(int step);

void region_tables_build(int IDL1) {
    T.IDL1 = IDL1;
    int hits[3] = {0, 0, 0}, empty[3] = {0, 0, 0}, stops[3] = {0, 0, 0}, listed[3] = {0, 0, 0};
    int codon = 0;
    bool hit_off_start = false;
    // Row p is a codon start of the frame whose origin is p mod 3, that is
    // of frame (p + 1) mod 3: the rows are walked three at a time.
    auto visit = [&](int p, int start_frame) {
        const u8* row = FRAME_MAP[p];
        for (int f = 0; f < 3; ++f) {
            if (row[f] == MAP_STOP) T.stop_rows[f][listed[f]++] = static_cast<i16>(p);
            if (f != start_frame) hit_off_start |= row[f] == MAP_HIT;
        }
        const u8 cell = row[start_frame];
        T.hits[start_frame][codon] = static_cast<i16>(hits[start_frame]);
        T.empty[start_frame][codon] = static_cast<i16>(empty[start_frame]);
        hits[start_frame] += cell == MAP_HIT;
        empty[start_frame] += cell == 0;
        stops[start_frame] += cell > 100;
    };
    int p = 0;
    for (; p + 2 < IDL1; p += 3, ++codon) {
        visit(p, 1);
        visit(p + 1, 2);
        visit(p + 2, 0);
    }
    if (p < IDL1) visit(p, 1);
    if (p + 1 < IDL1) visit(p + 1, 2);
    for (int f = 0; f < 3; ++f) {
        const int starts = codon_starts_below(f, IDL1);
        T.hits[f][starts] = static_cast<i16>(hits[f]);
        T.empty[f][starts] = static_cast<i16>(empty[f]);
        T.zero_total[f] = empty[f];
        T.stop_total[f] = stops[f];
        T.stop_count[f] = listed[f];
    }
    // The frame maps mark hits at codon starts only; hits anywhere else are
    // counted by row.
    T.hits_by_row_kept = hit_off_start;
    if (hit_off_start)
        for (int f = 0; f < 3; ++f) {
            int count = 0;
            for (int q = 0; q < IDL1; ++q) {
                T.hits_by_row[f][q] = static_cast<i16>(count);
                count += FRAME_MAP[q][f] == MAP_HIT;
            }
            T.hits_by_row[f][IDL1] = static_cast<i16>(count);
        }
}

int region_weight_from_tables(int i1, int i2, int f) {
    int L = 0, n = 0;
    const int lo = std::max(i1 - 1, 0), hi = std::min(i2 - 18, T.IDL1);
    if (hi > lo) {
        const int below_hi = codon_starts_below(f, hi), below_lo = codon_starts_below(f, lo);
        L = below_hi - below_lo;
        n = T.empty[f][below_hi] - T.empty[f][below_lo];
    }
    return weight_from_counts(L, n, T.zero_total[f], T.stop_total[f], T.IDL1);
}

int region_nearest_stop_from_tables(int i1, int f) {
    if (i1 < 1) i1 = 1;
    if (i1 > T.IDL1) return T.IDL1;
    int at = 0;
    return nearest_stop_from(f, i1 - 1, &at);
}

int SEARCH_NEAREST_STOP(int i1, int n_ramki, int IDL1) {
    if (IDL1 > SEQ_MAX) IDL1 = SEQ_MAX;
    for (int p = std::max(i1 - 1, 0); p < IDL1; ++p)
        if (FRAME_MAP[p][n_ramki] == MAP_STOP) return p + 1;
    return IDL1;
}

int WEIGHT_BIG_REGION(int i1, int i2, int n_ramki, int IDL1) {
    if (IDL1 > SEQ_MAX) IDL1 = SEQ_MAX;
    int Z = 0, S = 0, L = 0, n = 0;
    for (int q = frame_origin(n_ramki); q < IDL1; q += 3) {
        u8 cell = FRAME_MAP[q][n_ramki];
        if (cell == 0) ++Z;
        if (cell > 100) ++S;
        if (q >= i1 - 1 && q < i2 - 18) {
            ++L;
            if (cell == 0) ++n;
        }
    }
    return weight_from_counts(L, n, Z, S, IDL1);
}

int STORE_BIG_REGION(int i1, int i2, int n_ramki, float wes, int start, int stop) {
    if (wes < BIG_THRESHOLD) return 0;
    const int wesik = static_cast<int>(wes - 27000.0);
    const i16 record[6] = {static_cast<i16>(i1), static_cast<i16>(i2), static_cast<i16>(wesik),
                           static_cast<i16>(n_ramki), static_cast<i16>(start_phase(n_ramki, i1, start)),
                           static_cast<i16>(end_phase(n_ramki, i2, stop))};
    for (int k = 0; k < BIG_N_STORED; ++k) {
        i16* r = BIG_REGIONS_STORAGE[k];
        const int first = r[REG_FIRST], last = r[REG_LAST];
        const bool overlaps = (i1 >= first && i1 <= last) || (i2 >= first && i2 <= last) ||
                              (i1 <= first && i2 >= last);
        if (!overlaps) continue;
        const bool keep = r[REG_WEIGHT] > wesik || (r[REG_WEIGHT] == wesik && last - first > i2 - i1);
        if (!keep) std::memcpy(r, record, sizeof record);
        return 1;
    }
    if (BIG_N_STORED < BIG_MAX) {
        std::memcpy(BIG_REGIONS_STORAGE[BIG_N_STORED], record, sizeof record);
        ++BIG_N_STORED;
    }
    return 1;
}

int STORE_SMALL_REGION(int i1, int i2, int n_ramki, int start, int stop) {
    for (int k = 0; k < BIG_N_STORED; ++k) {
        const i16* r = BIG_REGIONS_STORAGE[k];
        if (r[REG_FRAME] != n_ramki || i1 < r[REG_FIRST] || i2 > r[REG_LAST]) continue;
        if (N_STORED >= SMALL_MAX) return 0;
        const int weight = static_cast<int>((i2 - i1) * 1.0 / (r[REG_LAST] - r[REG_FIRST]) * r[REG_WEIGHT]);
        i16* s = REGIONS_STORAGE[N_STORED];
        s[REG_FIRST] = static_cast<i16>(i1);
        s[REG_LAST] = static_cast<i16>(i2);
        s[REG_WEIGHT] = static_cast<i16>(weight);
        s[REG_FRAME] = static_cast<i16>(n_ramki);
        s[REG_START_PHASE] = static_cast<i16>(start_phase(n_ramki, i1, start));
        s[REG_END_PHASE] = static_cast<i16>(end_phase(n_ramki, i2, stop));
        ++N_STORED;
        return 1;
    }
    return 0;
}

namespace {

// The selection sort (for each row the first row of
// the smallest, or greatest, key among the rest swaps into place), with the
// minimum kept in a tournament tree so that each step costs log n. The tree
// has as many leaves as the power of two from nreg up, so a short sort
// touches little of it.
constexpr int SORT_LEAVES = 2048;
int sort_tree[2 * SORT_LEAVES];  // index of the winning row, -1 for none
int sort_key[SORT_LEAVES];

inline int better(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    if (sort_key[a] != sort_key[b]) return sort_key[a] < sort_key[b] ? a : b;
    return a < b ? a : b;
}

inline void sort_update(int leaves, int leaf) {
    for (int t = (leaf + leaves) >> 1; t >= 1; t >>= 1)
        sort_tree[t] = better(sort_tree[2 * t], sort_tree[2 * t + 1]);
}

}  // namespace

void RESORT_REGIONS(int nreg, i16 (*reg)[6], int tip) {
    if (nreg < 2 || tip < 0 || tip > 5) return;
    const bool ascending = tip < 2;
    if (nreg > SORT_LEAVES) {  // beyond the tree: the plain selection sort
        for (int i = 0; i < nreg - 1; ++i) {
            int best = i;
            for (int j = i + 1; j < nreg; ++j)
                if (ascending ? reg[j][tip] < reg[best][tip] : reg[j][tip] > reg[best][tip]) best = j;
            if (best != i) std::swap_ranges(reg[i], reg[i] + 6, reg[best]);
        }
        return;
    }
    int leaves = 1;
    while (leaves < nreg) leaves *= 2;
    for (int i = 0; i < leaves; ++i) {
        sort_tree[leaves + i] = i < nreg ? i : -1;
        if (i < nreg) sort_key[i] = ascending ? reg[i][tip] : -reg[i][tip];
    }
    for (int t = leaves - 1; t >= 1; --t) sort_tree[t] = better(sort_tree[2 * t], sort_tree[2 * t + 1]);
    for (int i = 0; i < nreg - 1; ++i) {
        const int best = sort_tree[1];
        if (best != i) {
            std::swap_ranges(reg[i], reg[i] + 6, reg[best]);
            sort_key[best] = sort_key[i];
            sort_update(leaves, best);
        }
        sort_tree[leaves + i] = -1;
        sort_update(leaves, i);
    }
}

void RESORT_BIG_WEIGHT() { RESORT_REGIONS(BIG_N_STORED, BIG_REGIONS_STORAGE, REG_WEIGHT); }
void RESORT_SMALL_POSITION() { RESORT_REGIONS(N_STORED, REGIONS_STORAGE, REG_FIRST); }

int SEARCH_NEAREST_LEFT(int i1, int /*n_ramki*/, int /*IDL1*/) {
    for (int j = 0; j < NSITEL; ++j)
        if (LEFTKOOR[j] > i1) return LEFTKOOR[j];
    return -1;
}

float pass_prepare(int IDL1) {
    POS1[SEQ_MAX] = 0;  // the text always ends inside POS1
    for (int i = 0; i < IDL1; ++i)
        if (POS1[i] == 'U') POS1[i] = 'T';
    std::memset(FRAME_MAP, 0, sizeof FRAME_MAP[0] * IDL1);
    return static_cast<float>(560.0 / IDL1);
}

void pass_frame_maps(int IDL1, float koeff) {
    show(5, 11, " Frame Maps: ");
    SETKA(50, 70, IDL1, koeff);
    BUILD_MAPS(50, 75, koeff, IDL1);
}

void pass_sites(int IDL1, float koeff) {
    FILL_MATRIX_SITES(50, 120, koeff, IDL1);
    show(2, 11, " Bank CDS map: ");
    DRAW_BANK_CDS(50, 25, koeff, IDL1);
}

bool pass_big_regions(int IDL1, float koeff) {
    show(13, 3, " Exon debug info:");
    BIG_N_STORED = 0;
    region_tables_build(IDL1);
    envelope_raises.clear();
    candidates_clear();
    if (search_regions_step_hook) search_regions_step_hook(PASS_BIG_SEARCH);
    const bool finished = enumerate_candidates(Search::Big, koeff);
    candidates_flush();
    if (!finished || platform::drawing()) {
        std::memset(FRAME_FUN, 0, sizeof FRAME_FUN[0] * IDL1);
        envelope_clear();
        for (const EnvelopeRaise& r : envelope_raises) {
            const int value = r.value >= 0 ? r.value
                                           : envelope_value(weight_from_counts(r.L, r.n, T.zero_total[r.f],
                                                                               T.stop_total[r.f], IDL1));
            envelope_raise(r.f, r.lo, r.hi, value);
        }
        envelope_apply(IDL1);
    }
    return finished;
}

void pass_weight_profiles(int IDL1, float koeff) {
    // Without drawing, the envelope's profile would leave only a colour,
    // which the regions' profile sets again.
    if (platform::drawing()) OUTPUT_FUNCTION(50, 248, koeff, IDL1);
    std::memset(FRAME_FUN, 0, sizeof FRAME_FUN[0] * IDL1);
    for (int k = 0; k < BIG_N_STORED; ++k) {
        const i16* r = BIG_REGIONS_STORAGE[k];
        for (int p = std::max(r[REG_FIRST] - 1, 0); p <= r[REG_LAST] - 1 && p < IDL1; ++p)
            FRAME_FUN[p][r[REG_FRAME]] = r[REG_WEIGHT];
    }
    OUTPUT_FUNCTION(50, 248, koeff, IDL1);
}

int pass_gene() {
    N_STORED = 0;
    if (search_regions_step_hook) search_regions_step_hook(PASS_SMALL_SEARCH);
    if (!enumerate_candidates(Search::Small, 0.0f)) return -1;
    if (N_STORED == 0) return -1;
    show(17, 11, " Possible gene:");
    STROKA[0] = 0;
    RESORT_SMALL_POSITION();
    return BUILD_GENE(reinterpret_cast<u8*>(FRAME_FUN), reinterpret_cast<float*>(&FRAME_FUN[FRAME_FUN_WEIGHTS_ROW][0]));
}

void SEARCH_REGIONS(int IDL1, i32 NBEL) {
    (void)NBEL;
    if (IDL1 < 1) return;
    if (IDL1 > SEQ_MAX) IDL1 = SEQ_MAX;
    const float koeff = pass_prepare(IDL1);
    pass_frame_maps(IDL1, koeff);
    pass_sites(IDL1, koeff);
    if (!pass_big_regions(IDL1, koeff)) return;
    pass_weight_profiles(IDL1, koeff);
    if (BIG_N_STORED == 0) {
        REPORT_NO_REGIONS();
        return;
    }
    show(15, 11, " Possible coding regions:");
    RESORT_BIG_WEIGHT();
    REPORT_BIG_REGIONS(koeff);
    const int chain = pass_gene();
    if (chain >= 0) REPORT_GENE(chain, koeff);
}
