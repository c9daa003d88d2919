// Region search and weighting: the analysis pass (declared in workspace.h)
// and its parts, the big-region and small-region stores and their sorts.
#pragma once
#include "analysis/workspace.h"

// End position for regions from i1 in frame n_ramki: the first stop mark.
int SEARCH_NEAREST_STOP(int i1, int n_ramki, int IDL1);

// Fisher weight of the region [i1, i2] of frame n_ramki, 0 or more.
int WEIGHT_BIG_REGION(int i1, int i2, int n_ramki, int IDL1);

// 0 when wes is below 27000, else 1 (stored, replacing, or dropped).
int STORE_BIG_REGION(int i1, int i2, int n_ramki, float wes, int start, int stop);

// 1 when stored inside a big region of its frame, else 0.
int STORE_SMALL_REGION(int i1, int i2, int n_ramki, int start, int stop);

// Selection sort of nreg rows on column tip: ascending for 0 and 1,
// descending for 2 and above.
void RESORT_REGIONS(int nreg, i16 (*reg)[6], int tip);
void RESORT_BIG_WEIGHT();
void RESORT_SMALL_POSITION();

// First left-site position greater than i1, or -1.
int SEARCH_NEAREST_LEFT(int i1, int n_ramki, int IDL1);

// Called, when set, at two points of the pass: just before the big-region
// search and just before the small-region search (a caller can report
// progress there, or type keys ahead).
enum { PASS_BIG_SEARCH = 1, PASS_SMALL_SEARCH = 2 };
extern void (*search_regions_step_hook)(int step);

// The stages of SEARCH_REGIONS, in its order, for callers that time them.
// pass_prepare turns U into T, clears the frame maps and returns the plot
// scale; pass_big_regions is false when Esc ended the search; pass_gene
// searches the small regions and assembles the gene, returning its regions
// (exc_vect), or -1 when Esc ended the search or no small region was found.
float pass_prepare(int IDL1);
void pass_frame_maps(int IDL1, float koeff);
void pass_sites(int IDL1, float koeff);
bool pass_big_regions(int IDL1, float koeff);
void pass_weight_profiles(int IDL1, float koeff);
int pass_gene();

// The pass's tables, built from the finished FRAME_MAP: running counts of
// hits and empty codon starts, nearest stops and frame totals. The two
// look-ups answer as SEARCH_NEAREST_STOP and WEIGHT_BIG_REGION do for the
// FRAME_MAP the tables were built from.
void region_tables_build(int IDL1);
int region_nearest_stop_from_tables(int i1, int n_ramki);
int region_weight_from_tables(int i1, int i2, int n_ramki);
