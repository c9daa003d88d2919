/*
 * Fuzzes the text record readers, requiring a terminating zero inside every buffer they fill.
 */
#include "entries/bank_texts.h"

ORV_FUZZ_TARGET(fuzz::fuzz_bank_texts)
