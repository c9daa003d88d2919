// The display adapter: a 16-colour frame buffer seen through 16 palette
// registers and a DAC of 256 six-bit RGB registers.
#include <cstring>

#include "platform/internal.h"

namespace platform::internal {

Video& video() {
    static Video v;
    return v;
}

void video_default_palette() {
    static const u8 registers[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    Video& v = video();
    std::memcpy(v.palette, registers, 16);
    // The 64 EGA colours: bits 5 4 3 are the low-intensity red, green and
    // blue (21), bits 2 1 0 the high-intensity ones (42); repeated over
    // all 256 registers, as the 16-colour modes load them.
    for (int i = 0; i < 256; ++i) {
        int c = i & 63;
        v.dac[i][0] = u8((c & 32 ? 21 : 0) + (c & 4 ? 42 : 0));
        v.dac[i][1] = u8((c & 16 ? 21 : 0) + (c & 2 ? 42 : 0));
        v.dac[i][2] = u8((c & 8 ? 21 : 0) + (c & 1 ? 42 : 0));
    }
    video_touch();
}

void video_set_mode(int bios_mode, int width, int height, bool graphics) {
    Video& v = video();
    v.bios_mode = bios_mode;
    v.width = width;
    v.height = height;
    v.graphics = graphics;
    // Every write to the frame buffer counts a change: with none since it
    // was last cleared it is still clear, and its pages stay untouched
    // (a run that does not draw never touches them).
    if (v.changes != v.cleared_at) std::memset(v.fb, 0, sizeof v.fb);
    video_default_palette();
    v.cleared_at = v.changes;
}

void video_reset(Adapter adapter) {
    Video& v = video();
    v.adapter = adapter;
    // Text mode 3 until graphics start; the frame buffer keeps the size of
    // the adapter's best graphics mode so that it can be read at any time.
    video_set_mode(3, 640, adapter == Adapter::vga ? 480 : 350, false);
}

}  // namespace platform::internal
