/*
 * Gives the bank entry conversion check to ORV_FUZZ_TARGET.
 */
#include "entries/mkbank_entries.h"

ORV_FUZZ_TARGET(fuzz::fuzz_mkbank_entries)
