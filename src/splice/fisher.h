// Fisher's exact test for 2 x 2 tables, one-sided toward the side of the
// expected count on which the observed table lies.
#pragma once
#include "types.h"

// ln(k!) for k = 1 ... 100 at index k - 1, six significant digits in single
// precision.
extern float F777[100];
// FISHER2 results by count n (0 ... 999) for the total fisher2_ipri;
// -1.0 marks an entry not yet computed.
extern float fisher2_store[1000];
extern int fisher2_ipri;
// Margins of the table under test, set by FISH and read by FISHP.
extern i16 NAB, NCD, NAC, NBD, NNNN;

// The test of the table (N1 N2 / N3 N4), in single precision; 1 when all
// four cells are 0. A pure function of its arguments.
float FISHER(int N1, int N2, int N3, int N4);
// The test of the count n out of `all` against an even quarter:
// FISHER(n, all - n, all / 4, all - all / 4), cached for one total.
float FISHER2(int n, int all);
// The tail sum; *NGP receives 1 when NA lies above its expected count, else -1.
double FISH(int NA, int NB, int NC, int ND, i16* NGP);
// True when FISH(NA, NB, NC, ND) is below limit for certain, judged from a
// bound without the tail sum; false does not tell.
bool fisher_surely_below(int NA, int NB, int NC, int ND, double limit);
// True when FISH(NA, NB, NC, ND) is at least limit for certain: the
// observed table alone reaches it.
bool fisher_surely_above(int NA, int NB, int NC, int ND, double limit);
// Hypergeometric probability of one table under the current margins.
double FISHP(int NA, int NB, int NC, int ND);
// ln(I!): 0 for I <= 0, F777 up to 100, Stirling's formula above.
double FAK(int I);
