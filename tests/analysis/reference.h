// The analysis pass written step by step as it is defined, with
// no tables, no memo and every pixel drawn, to check the fast pass against.
#pragma once

namespace analysis_test {

void literal_maps(int xshift, int yshift, float koeff, int IDL1);
void literal_profile(int xshift, int yshift, float koeff, int IDL1);
void literal_pass(int IDL1);
// The steps up to the big-region search: FRAME_FUN then holds the envelope
// of the weighed candidates.
void literal_envelope(int IDL1);
// The big-region search alone on the frame maps and sites as they are.
void literal_envelope_on_maps(int IDL1);

}  // namespace analysis_test
