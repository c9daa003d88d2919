/*
 * Gives the flat-file and location checks to ORV_FUZZ_TARGET.
 */
#include "entries/flatfile.h"

ORV_FUZZ_TARGET(fuzz::fuzz_flatfile)
