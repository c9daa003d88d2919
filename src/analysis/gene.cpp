// Gene assembly: which small region may precede which, then the heaviest
// chain by dynamic programming over the regions in position order.
#include "analysis/gene.h"

#include <cstring>

#include "analysis/workspace.h"

namespace {
constexpr float NO_WEIGHT = -10000.0f;
}

// Returns the number of regions in the chosen chain. mas has rows GENE_MAX wide, of which the
// first n cells of n rows are used; a 1 at row i, column j lets region i come directly before j.
int BUILD_GENE(u8* mas, float* weights) {
    if (N_STORED > GENE_MAX) N_STORED = GENE_MAX;
    const int n = N_STORED;
    for (int i = 0; i < n; ++i) std::memset(mas + i * GENE_MAX, 0, n);
    for (int i = 0; i < n; ++i) weights[i] = REGIONS_STORAGE[i][REG_WEIGHT];
    for (int i = 0; i < n; ++i) {
        const i16* a = REGIONS_STORAGE[i];
        if (a[REG_END_PHASE] == PHASE_STOP_CODON) continue;
        for (int j = i + 1; j < n; ++j) {
            const i16* b = REGIONS_STORAGE[j];
            if (b[REG_START_PHASE] == PHASE_START_CODON) continue;
            // Regions may not share a base, and the reading phase must carry over from one to the
            // next.
            if (a[REG_LAST] < b[REG_FIRST] && a[REG_END_PHASE] == b[REG_START_PHASE])
                mas[i * GENE_MAX + j] = 1;
        }
    }
    return excomb3(n, mas, weights);
}

int excomb3(int n, const u8* mas, const float* weights) {
    if (n > GENE_MAX) n = GENE_MAX;
    exc_nreg = static_cast<i16>(n);
    for (int i = 0; i < n; ++i) {
        exc_ref[i] = 0;
        exc_vect[i] = 0;
        exc_w[i] = weights[i];
    }
    RECALCULATE(mas);
    return BUILD_WAY(mas);
}

// Going left to right makes exc_w[k] the full weight of the best chain ending at k before a later
// region uses it. With weights 5, 3, 4 and both earlier regions allowed before the third, the
// third gets 9 and reference 1.
void RECALCULATE(const u8* mas) {
    for (int i = 1; i < exc_nreg; ++i) {
        float wmax;
        int k = FIND_MAX(i, &wmax, mas);
        if (k > 0) {
            exc_ref[i] = static_cast<i16>(k);
            exc_w[i] = static_cast<float>(static_cast<double>(exc_w[i]) + wmax);
        }
    }
}

int FIND_MAX(int nmax, float* wmax, const u8* mas) {
    *wmax = NO_WEIGHT;
    int best = -777;  // no predecessor: the result is -776
    for (int k = 0; k < nmax; ++k) {
        // The strict comparison keeps the earliest of equal predecessors.
        if (mas[k * GENE_MAX + nmax] == 1 && exc_w[k] > *wmax) {
            *wmax = exc_w[k];
            best = k;
        }
    }
    return best + 1;
}

// Starts from the region whose chain weighs most and follows exc_ref back, so exc_vect lists the
// chain last region first, numbered from 1.
int BUILD_WAY(const u8* /*mas*/) {
    float best_w = NO_WEIGHT;
    int best = -1;
    for (int i = 0; i < exc_nreg; ++i) {
        if (exc_w[i] > best_w) {
            best_w = exc_w[i];
            best = i;
        }
    }
    int count = 0;
    // The chain visits each region at most once: predecessors lie before it.
    for (int r = best; r >= 0 && count < exc_nreg; ++count) {
        exc_vect[count] = static_cast<i16>(r + 1);
        // A reference of 0 gives -1 here and ends the walk.
        r = exc_ref[r] - 1;
    }
    return count;
}
