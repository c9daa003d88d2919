// Splice-site weight matrices: base counts of aligned sites become one
// weight per position and base; a window of sequence is scored by the sum
// of its weights on a 0-100 scale and accepted at the file's threshold.
#pragma once
#include "types.h"

enum { SPL_MAX_LENGTH = 30 };

using spl_weight_fn = float (*)(int i, int j);

// Loaded matrix and weights; the order of bases is that of spl_kod, "ATGC".
extern const char spl_kod[5];
extern i16 spl_mat[SPL_MAX_LENGTH][4];
extern float spl_wes[SPL_MAX_LENGTH][4];
extern i16 spl_length;
extern i16 spl_n_all;
extern i16 spl_cut_off;
extern float spl_wmin, spl_wmax;
extern float spl_koeff;
extern char spl_filenamesoh[50];  // name of the loaded file
extern i16 spl_methodsoh;         // weight function of the loaded weights, 0 before a load
extern i16 spl_method;            // weight function of the current call
extern char spl_STR[200];

// Called, when set, with the file name and the reason just before a matrix
// file that is missing or unusable ends the program with exit status 1.
extern void (*spl_fatal_hook)(const char* filename, const char* reason);

// A matrix file is opened as a DOS name, else by its base name in the data
// folder (platform/datadir.h).
// Scores the window at `seq` against the matrix file `filename` with
// weight_fun_2: 1 accepted, 0 rejected, -1 when one of its letters is not
// a base (the terminator included).
int wesisk1(const char* seq, const char* filename);
// The same with any weight function; loads the file when the name or the
// weight function differs from the loaded ones.
int predict_site(const char* seq, const char* filename, spl_weight_fn weight_fun);
// The score of predict_site against the loaded matrix, without the check
// that it is the wanted one: for a scan whose first window was scored by
// predict_site or wesisk1 and which loads no other matrix in between.
int spl_score_loaded(const char* seq);

// Weights of base j (0 A, 1 T, 2 G, 3 C) at position i from the loaded counts.
float weight_fun_1(int i, int j);  // ln(4 n / N), n = 0 read as 1
float weight_fun_2(int i, int j);  // weight_fun_1 scaled by share and significance
