/*
 * Runs the analysis with plain loops over the shared workspace arrays, so that its screen, stores
 * and results can be compared with those of SEARCH_REGIONS. The big search reads the marks in
 * FRAME_MAP and the site lists, fills the big store and leaves candidate weights in FRAME_FUN; the
 * small search then collects exons inside the big regions for the gene. Weighing, storing and
 * reporting are not rewritten here but called from the analysis code.
 */
#include "reference.h"

#include <algorithm>
#include <cstring>

#include "analysis/framemap.h"
#include "analysis/gene.h"
#include "analysis/regions.h"
#include "analysis/report.h"
#include "analysis/sites.h"
#include "analysis/workspace.h"
#include "platform/bgi.h"
#include "platform/bios.h"
#include "screen/console.h"

namespace analysis_test {

namespace {

// Multiplies in double and truncates, because rounding would shift pixels: 120 x 560 / 393 =
// 170.99 gives 170.
int px(int p, float koeff) { return static_cast<int>(p * static_cast<double>(koeff)); }

void show(int row, int colour, const char* text) {
    gotoxy(1, row);
    textcolor(colour);
    cprintf("%s", text);
}

// Columns 0 and 1 sort ascending, the others descending. The strict comparison picks the earliest
// of equal rows, but a swap can still reorder equals.
void selection_sort(int n, i16 (*reg)[6], int tip) {
    for (int i = 0; i < n - 1; ++i) {
        int best = i;
        for (int j = i + 1; j < n; ++j)
            if (tip < 2 ? reg[j][tip] < reg[best][tip] : reg[j][tip] > reg[best][tip]) best = j;
        if (best != i)
            for (int c = 0; c < 6; ++c) std::swap(reg[i][c], reg[best][c]);
    }
}

// false when Esc ended the pass.
bool literal_search(bool big, float koeff, int IDL1) {
    for (int f = 0; f < 3; ++f) {
        for (int j = 0; j < NSITEL; ++j) {
            // bioskey(1) only peeks, so an Esc queued behind another key is not seen; bioskey(0)
            // then removes it.
            if (bios::bioskey(1) == bios::KEY_ESC) {
                bios::bioskey(0);
                return false;
            }
            int i1 = LEFTKOOR[j], starter = LEFTSTART[j];
            // A start codon opens its own frame only: position 41 gives (41 + 3) mod 3 = 2.
            if (starter == 1 && (i1 + 3) % 3 != f) continue;
            int i2max = SEARCH_NEAREST_STOP(i1, f, IDL1);
            int stopper = 0;
            int k = 0;
            while (k < NSITER && RIGHTKOOR[k] <= i1) ++k;
            while (stopper != 777 && k < NSITER) {
                int i2 = RIGHTKOOR[k++];
                // The first right site at or past the stop is cut back to the stop, and 777 makes
                // this the last candidate of the left site.
                if (i2 >= i2max) {
                    i2 = i2max;
                    stopper = 777;
                }
                int length = i2 - i1 + 1;
                if (length < 20) continue;
                // From start codon to stop the length must be whole codons: 21 letters pass, 20 do
                // not.
                if (stopper == 777 && starter == 1 && length % 3 != 0) continue;
                int hits = 0;
                // Ends are 1-based and rows 0-based. Stop marks 101 and 111 do not count as hits.
                for (int p = i1 - 1; p <= i2 - 1; ++p) hits += FRAME_MAP[p][f] == 1;
                // With 20 letters, 4 hits give exactly 0 and pass; 3 hits give -0.15 and fail.
                if (static_cast<float>(3.0 * hits / length - 0.6) < 0) continue;
                if (!big) {
                    STORE_SMALL_REGION(i1, i2, f, starter, stopper);
                    continue;
                }
                int y = 185 + 5 * f;
                // Drawn before weighing, so a candidate of weight 0 still shows on its frame's
                // row.
                bgi::setcolor(f + 2);
                bgi::circle(50 + px(i1, koeff), y, 1);
                bgi::circle(50 + px(i2, koeff), y, 1);
                bgi::line(50 + px(i1, koeff), y, 50 + px(i2, koeff), y);
                float wes = static_cast<float>(WEIGHT_BIG_REGION(i1, i2, f, IDL1));
                if (wes == 0) continue;
                STORE_BIG_REGION(i1, i2, f, wes, starter, stopper);
                int n = static_cast<int>(wes);
                // Keeps the highest weight over each row, whether or not the store accepted the
                // candidate.
                for (int p = i1 - 1; p <= i2 - 1; ++p)
                    if (FRAME_FUN[p][f] < n) FRAME_FUN[p][f] = static_cast<i16>(n);
            }
        }
    }
    return true;
}

}  // namespace

void literal_maps(int xshift, int yshift, float koeff, int IDL1) {
    for (int i = 0; i < IDL1 - 18; ++i) {
        // The Esc is left in the queue, so a later poll can still end the pass.
        if (bios::bioskey(1) == bios::KEY_ESC) return;
        STOPS[0] = 0;
        int real_length;
        int h = CHECK_AKO(POS1 + i, 18, &real_length);
        // Row 0 belongs to frame 1, row 1 to frame 2, row 2 to frame 0.
        int f = (i + 4) % 3, y = yshift + 15 * f;
        if (STOPS[0]) {
            if (real_length > 0) {
                // 101 marks the window's start and 111 the last row before the stop: i = 105 with
                // real_length 15 puts 111 in row 119.
                FRAME_MAP[i][f] = 101;
                FRAME_MAP[i + real_length - 1][f] = 111;
            } else {
                FRAME_MAP[i][f] = 111;
            }
            bgi::setcolor(14);
            for (int d = 1; d <= 3; ++d) bgi::line(xshift + px(i + d, koeff), y, xshift + px(i + d, koeff), y + 6);
        } else if (h > 0) {
            FRAME_MAP[i][f] = 1;
            bgi::setcolor(f + 2);
            bgi::line(xshift + px(i + 1, koeff), y, xshift + px(i + 1, koeff), y + 4);
        } else {
            FRAME_MAP[i][f] = 0;
            bgi::setcolor(15);
            bgi::line(xshift + px(i + 1, koeff), y, xshift + px(i + 1, koeff), y + 6);
        }
    }
}

void literal_profile(int xshift, int yshift, float koeff, int IDL1) {
    int scale = 0;
    for (int i = 0; i < IDL1; ++i)
        for (int f = 0; f < 3; ++f) scale = std::max<int>(scale, FRAME_FUN[i][f]);
    // Also keeps the division below from dividing by zero when no row has a weight.
    if (scale < 2) scale = 1;
    // Carried from column to column: a column without weight is a single pixel in the last weighed
    // frame's colour.
    int frame = 0;
    for (int i = 0; i < IDL1; ++i) {
        int x = xshift + px(i, koeff);
        // Beyond 560 letters several rows share an x; clearing first lets the last one win.
        bgi::setcolor(0);
        bgi::line(x, yshift + 1, x, yshift + 31);
        int w = 0;
        for (int f = 0; f < 3; ++f)
            if (FRAME_FUN[i][f] > w) w = FRAME_FUN[i][f], frame = f;
        bgi::setcolor(frame + 2);
        bgi::line(x, yshift + 1, x, yshift + 1 + static_cast<int>(w * 1.0 / scale * 30.0));
    }
}

namespace {

// The steps up to the big-region search; false when Esc ended it.
bool literal_big_search(int IDL1, float koeff) {
    for (int i = 0; i < IDL1; ++i)
        if (POS1[i] == 'U') POS1[i] = 'T';
    std::memset(FRAME_MAP, 0, 3 * IDL1);
    show(5, 11, " Frame Maps: ");
    SETKA(50, 70, IDL1, koeff);
    literal_maps(50, 75, koeff, IDL1);
    FILL_MATRIX_SITES(50, 120, koeff, IDL1);
    show(2, 11, " Bank CDS map: ");
    DRAW_BANK_CDS(50, 25, koeff, IDL1);
    std::memset(FRAME_FUN, 0, 6 * IDL1);
    show(13, 3, " Exon debug info:");
    BIG_N_STORED = 0;
    if (search_regions_step_hook) search_regions_step_hook(PASS_BIG_SEARCH);
    return literal_search(true, koeff, IDL1);
}

}  // namespace

void literal_envelope(int IDL1) {
    if (IDL1 >= 1) literal_big_search(IDL1, static_cast<float>(560.0 / IDL1));
}

// Leaves FRAME_MAP alone, so marks a test has changed by hand take part in the search.
void literal_envelope_on_maps(int IDL1) {
    std::memset(FRAME_FUN, 0, 6 * IDL1);
    BIG_N_STORED = 0;
    literal_search(true, static_cast<float>(560.0 / IDL1), IDL1);
}

void literal_pass(int IDL1) {
    if (IDL1 < 1) return;
    const float koeff = static_cast<float>(560.0 / IDL1);
    if (!literal_big_search(IDL1, koeff)) return;
    literal_profile(50, 248, koeff, IDL1);
    // The envelope is replaced by the stored regions' weights alone, and the second profile draws
    // over the first.
    std::memset(FRAME_FUN, 0, 6 * IDL1);
    for (int k = 0; k < BIG_N_STORED; ++k)
        for (int p = BIG_REGIONS_STORAGE[k][0] - 1; p <= BIG_REGIONS_STORAGE[k][1] - 1; ++p)
            FRAME_FUN[p][BIG_REGIONS_STORAGE[k][3]] = BIG_REGIONS_STORAGE[k][2];
    literal_profile(50, 248, koeff, IDL1);
    if (BIG_N_STORED == 0) {
        REPORT_NO_REGIONS();
        return;
    }
    show(15, 11, " Possible coding regions:");
    // Must precede the small search: a small region takes its weight from the first big region in
    // row order that contains it.
    selection_sort(BIG_N_STORED, BIG_REGIONS_STORAGE, 2);
    REPORT_BIG_REGIONS(koeff);
    N_STORED = 0;
    if (search_regions_step_hook) search_regions_step_hook(PASS_SMALL_SEARCH);
    if (!literal_search(false, koeff, IDL1)) return;
    if (N_STORED == 0) return;
    show(17, 11, " Possible gene:");
    STROKA[0] = 0;
    selection_sort(N_STORED, REGIONS_STORAGE, 0);
    // FRAME_FUN becomes scratch space here, bytes from its start and floats from row 9850, so its
    // weights must no longer be needed.
    int n = BUILD_GENE(reinterpret_cast<u8*>(FRAME_FUN), reinterpret_cast<float*>(&FRAME_FUN[9850][0]));
    REPORT_GENE(n, koeff);
}

}  // namespace analysis_test
