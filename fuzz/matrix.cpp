/*
 * Gives the matrix load and scoring check to ORV_FUZZ_TARGET.
 */
#include "entries/matrix.h"

ORV_FUZZ_TARGET(fuzz::fuzz_matrix)
