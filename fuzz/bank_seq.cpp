/*
 * Fuzzes the packed sequence reader under length limits from 1 to 9999.
 */
#include "entries/bank_seq.h"

ORV_FUZZ_TARGET(fuzz::fuzz_bank_seq)
