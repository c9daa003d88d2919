// Gene assembly: the heaviest chain of small regions in which each region
// may follow the one before it (phases match, no overlap).
#pragma once
#include "types.h"

// mas: 150 x 150 bytes of scratch, weights: 150 floats of scratch.
// Returns the regions in the chain; exc_vect holds them last exon first.
int BUILD_GENE(u8* mas, float* weights);
int excomb3(int n, const u8* mas, const float* weights);
void RECALCULATE(const u8* mas);
int FIND_MAX(int nmax, float* wmax, const u8* mas);
int BUILD_WAY(const u8* mas);
