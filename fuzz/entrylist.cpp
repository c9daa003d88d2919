/*
 * Gives the entry list check to ORV_FUZZ_TARGET as its function.
 */
#include "entries/entrylist.h"

ORV_FUZZ_TARGET(fuzz::fuzz_entrylist)
