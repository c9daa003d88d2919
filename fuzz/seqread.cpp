/*
 * Gives the sequence reader check to ORV_FUZZ_TARGET.
 */
#include "entries/seqread.h"

ORV_FUZZ_TARGET(fuzz::fuzz_seqread)
