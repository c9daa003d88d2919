/*
 * Fuzzes hexamer lookups, comparing answers and block read counts with a plain in-memory model.
 */
#include "entries/dictionary.h"

ORV_FUZZ_TARGET(fuzz::fuzz_dictionary)
