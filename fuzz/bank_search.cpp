/*
 * Fuzzes the name search; the name follows the eighth marker, so inputs with fewer search for an
 * empty one.
 */
#include "entries/bank_search.h"

ORV_FUZZ_TARGET(fuzz::fuzz_bank_search)
