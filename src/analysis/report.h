// Results report and plots: the position grid, the bank CDS intervals, the
// weight profile, and the report of the best regions and the gene, on the
// screen and in FWRITE.
#pragma once
#include "types.h"

void SETKA(int xshift, int yshift, int IDL1, float koeff);
void DRAW_BANK_CDS(int xshift, int yshift, float koeff, int IDL1);
void OUTPUT_FUNCTION(int xshift, int yshift, float koeff, int IDL1);

// Translation of the region [first, last] of frame f, from its first codon
// start to the letter after last, into out (room for (last - first) / 3 + 2).
int TRANSLATE_REGION(int first, int last, int f, char* out);

// Report steps of the pass.
void REPORT_NO_REGIONS();
void REPORT_BIG_REGIONS(float koeff);
void REPORT_GENE(int nchain, float koeff);
// The headings of the gene rows 26 and 27 (VGA only), in the current colour.
void show_gene_headings();
