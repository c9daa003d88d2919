// The analysis workspace: every array and counter one pass works on,
// sized once for the longest sequence (9999 letters) and kept for the run.
// Widths are fixed where results depend on them: int 16-bit, long 32-bit,
// float single.
#pragma once
#include <cstdio>
#include "types.h"

// Capacities.
constexpr int SEQ_MAX = 9999;                  // letters in POS1
constexpr int SITES_MAX = 2 * SEQ_MAX + 1;     // every site a sequence can have
constexpr int FTKOOR_ROWS = 100;               // bank CDS interval rows
constexpr int BIG_MAX = 10;                    // big regions used of BIG_REGIONS_STORAGE
constexpr int SMALL_MAX = 2000;                // rows of REGIONS_STORAGE
constexpr int GENE_MAX = 150;                  // regions taking part in gene assembly
constexpr int STROKA_SIZE = 4096;              // a region's or the whole gene's text
constexpr int FRAME_FUN_WEIGHTS_ROW = 9850;    // gene weights live from this row on

// Frame-map codes.
enum : u8 { MAP_NONE = 0, MAP_HIT = 1, MAP_STOP_WINDOW = 101, MAP_STOP = 111 };

// Region record columns.
enum { REG_FIRST = 0, REG_LAST = 1, REG_WEIGHT = 2, REG_FRAME = 3, REG_START_PHASE = 4,
       REG_END_PHASE = 5 };
constexpr i16 PHASE_START_CODON = -777;  // start phase of a region opened by ATG
constexpr i16 PHASE_STOP_CODON = 777;    // end phase of a region closed by its stop

// Plot frame: position p stands at pixel column xshift + trunc(p * koeff)
// of the analysis window, with koeff = 560.0 / IDL1 and xshift 50. Every
// plot computes it here, the product in double, so that a position falls
// on the same column in all of them.
inline int plot_x(int xshift, int p, float koeff) {
    return xshift + static_cast<int>(p * static_cast<double>(koeff));
}

// Sequence, name and bank-entry area.
extern char POS1[10000];        // sequence of the current pass, NUL-terminated
extern char SEQNAME[500];       // name of the sequence
extern i32 LMASNOM[1000];       // text-record addresses of one bank entry
extern i32 _FTKOOR[FTKOOR_ROWS][3];  // first, last, feature index (0: not drawn)
extern i16 NFT;                 // rows of _FTKOOR in use (cut to 100)
extern char _FTNAME[1500];      // text of one feature record

// Frame and site area.
extern u8 FRAME_MAP[10000][3];
extern i16 LEFTKOOR[SITES_MAX];
extern u8 LEFTSTART[SITES_MAX];   // 1 start codon, 0 acceptor or the pseudo-site
extern i16 RIGHTKOOR[SITES_MAX];
extern u8 RIGHTSTOP[SITES_MAX];   // 1 stop codon or the sequence end, 0 donor
extern u16 NSITEL;
extern u16 NSITER;

// Region area.
extern i16 FRAME_FUN[10000][3];   // weight profile; later gene-assembly scratch
extern i16 BIG_REGIONS_STORAGE[20][6];
extern u16 BIG_N_STORED;
extern i16 REGIONS_STORAGE[SMALL_MAX][6];
extern u16 N_STORED;

// Text and gene-assembly area.
extern char STROKA[STROKA_SIZE];  // common line buffer
extern i16 STOPS[3];              // [0]: the window just translated held a stop
extern i32 P1[60];                // group codes of the tested hexamer, 0-terminated
extern i16 exc_nreg;
extern float exc_w[GENE_MAX];
extern i16 exc_ref[GENE_MAX];
extern i16 exc_vect[GENE_MAX];

// Source and file area. The streams are opened by the program.
extern char filename[40];
extern i16 MAXB1;
extern i32 NOMBEL[1000];
extern std::FILE* FRR;     // hexamer dictionary PREP16_6.wrk, binary
extern std::FILE* FWRITE;  // results file EXONS.RES, text
extern std::FILE* FREAD;   // the chosen *.seq or *.nom file

// One analysis pass over the IDL1 letters of POS1, drawn into the current
// window and reported to FWRITE. NBEL (the bank entry, 0 for a user file)
// has no effect. IDL1 below 1: returns at once.
void SEARCH_REGIONS(int IDL1, i32 NBEL);
