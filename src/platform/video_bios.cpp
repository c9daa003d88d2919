// The video BIOS behind software interrupt 0x10, in the graphics modes the
// stand-in draws: scrolling by character rows, palette and DAC registers,
// video modes.
#include <algorithm>
#include <cstring>

#include "platform/internal.h"

namespace platform::internal {
namespace {

// Character height of the BIOS text rows in a graphics mode.
int char_height(int screen_height) { return screen_height >= 480 ? 16 : screen_height >= 350 ? 14 : 8; }

// Scrolls the character-row rectangle up (dir 1) or down (dir -1) by
// `lines` rows; 0 lines, or more than the rectangle holds, clears it.
void scroll(const bios::REGS& r, int dir) {
    Video& v = video();
    if (!v.graphics || !v.draw) return;
    int h = char_height(v.height);
    int rows = v.height / h, cols = v.width / 8;
    int top = r.h.ch, left = r.h.cl;
    int bottom = std::min<int>(r.h.dh, rows - 1), right = std::min<int>(r.h.dl, cols - 1);
    if (top > bottom || left > right) return;
    int lines = r.h.al;
    if (lines == 0 || lines > bottom - top + 1) lines = bottom - top + 1;
    int x0 = left * 8, width = (right - left + 1) * 8;
    int y0 = top * h, y1 = (bottom + 1) * h;  // pixel rows y0 .. y1 - 1
    int shift = lines * h;
    u8 fill = r.h.bh & 15;
    if (dir > 0) {
        for (int y = y0; y + shift < y1; ++y) std::memmove(&v.fb[y * v.width + x0], &v.fb[(y + shift) * v.width + x0], width);
        for (int y = y1 - shift; y < y1; ++y) std::memset(&v.fb[y * v.width + x0], fill, width);
    } else {
        for (int y = y1 - 1; y - shift >= y0; --y) std::memmove(&v.fb[y * v.width + x0], &v.fb[(y - shift) * v.width + x0], width);
        for (int y = y0; y < y0 + shift; ++y) std::memset(&v.fb[y * v.width + x0], fill, width);
    }
    video_touch();
}

// Sets a video mode if the adapter has it: text modes end graphics.
void set_mode(int mode) {
    Video& v = video();
    int m = mode & 0x7F;
    bool vga = v.adapter == Adapter::vga;
    switch (m) {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x07:
            video_set_mode(m, v.width, v.height, false);
            break;
        case 0x0E: video_set_mode(m, 640, 200, true); break;
        case 0x10: video_set_mode(m, 640, 350, true); break;
        case 0x12:
            if (vga) video_set_mode(m, 640, 480, true);
            break;
        default:  // a mode the stand-in does not draw: ignored, as by a BIOS without it
            return;
    }
}

}  // namespace

void video_bios_service(bios::REGS& r, void* far_data) {
    Video& v = video();
    switch (r.h.ah) {
        case 0x00:  // set video mode
            set_mode(r.h.al);
            break;
        case 0x06:  // scroll up
            scroll(r, 1);
            break;
        case 0x07:  // scroll down
            scroll(r, -1);
            break;
        case 0x0F:  // get video mode
            r.h.al = u8(v.bios_mode);
            r.h.ah = 80;
            r.h.bh = 0;
            break;
        case 0x10:  // palette and DAC registers, by subfunction in AL
            switch (r.h.al) {
                case 0x00:  // set one palette register
                    if (r.h.bl < 16) v.palette[r.h.bl] = r.h.bh & 63;
                    break;
                case 0x02:  // set all 16 palette registers (and the border) from ES:DX
                    if (far_data)
                        for (int i = 0; i < 16; ++i) v.palette[i] = static_cast<const u8*>(far_data)[i] & 63;
                    break;
                case 0x07:  // read one palette register
                    if (r.h.bl < 16) r.h.bh = v.palette[r.h.bl];
                    break;
                case 0x10:  // set one DAC register
                    if (r.x.bx < 256) {
                        v.dac[r.x.bx][0] = r.h.dh & 63;
                        v.dac[r.x.bx][1] = r.h.ch & 63;
                        v.dac[r.x.bx][2] = r.h.cl & 63;
                    }
                    break;
                case 0x12:  // set a block of DAC registers from ES:DX
                    if (far_data) {
                        const u8* rgb = static_cast<const u8*>(far_data);
                        for (int i = 0; i < r.x.cx && r.x.bx + i < 256; ++i)
                            for (int k = 0; k < 3; ++k) v.dac[r.x.bx + i][k] = rgb[3 * i + k] & 63;
                    }
                    break;
                case 0x15:  // read one DAC register
                    if (r.x.bx < 256) {
                        r.h.dh = v.dac[r.x.bx][0];
                        r.h.ch = v.dac[r.x.bx][1];
                        r.h.cl = v.dac[r.x.bx][2];
                    }
                    break;
                default: break;
            }
            video_touch();
            break;
        default:  // other services: registers as passed
            break;
    }
}

}  // namespace platform::internal
