/*
 * Fuzzes entry address and feature interval lookups, checking that returned counts respect the
 * given capacity.
 */
#include "entries/bank_entries.h"

ORV_FUZZ_TARGET(fuzz::fuzz_bank_entries)
