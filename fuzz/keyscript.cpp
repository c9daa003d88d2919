/*
 * Gives the key script parser check to ORV_FUZZ_TARGET.
 */
#include "entries/keyscript.h"

ORV_FUZZ_TARGET(fuzz::fuzz_keyscript)
