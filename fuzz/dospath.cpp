/*
 * Fuzzes DOS path opens and searches, rebuilding the drive folders after writes so inputs stay
 * independent.
 */
#include "entries/dospath.h"

ORV_FUZZ_TARGET(fuzz::fuzz_dospath)
