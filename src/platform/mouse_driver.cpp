// The mouse driver behind software interrupt 0x33: pointer in screen
// pixels, ranges, a show/hide counter, buttons with press and release
// counts, motion counters, and the state services. Handlers are recorded
// but never called: the program polls.
#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/internal.h"

namespace {

using platform::internal::video;

struct Handler {
    u16 mask;
    void* address;
};

// Everything the state services save and restore.
struct DriverState {
    bool enabled;
    int x, y;
    int xmin, xmax, ymin, ymax;
    int shown;          // cursor shown at 0, hidden below
    int buttons;        // bit 0 left, bit 1 right held down
    int click_release;  // buttons that a script holds for one status read
    u16 presses[3], releases[3];
    int press_x[3], press_y[3], release_x[3], release_y[3];
    int moved_x, moved_y;  // mickeys since the last motion read
    int ratio_x, ratio_y;  // mickeys per 8 pixels
    int speed_x, speed_y, double_threshold;
    int double_speed;
    int page;
    int hot_x, hot_y;
    bool light_pen;
    int region[4];
    Handler handler;
    Handler alt[3];
};
static_assert(std::is_trivially_copyable_v<DriverState>);

bool g_installed = false;
DriverState g_state;

int clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// The reset services: pointer at the centre of the screen, hidden, full
// screen ranges, counters cleared. Buttons held down stay down.
void reset_driver() {
    DriverState& s = g_state;
    int held = s.buttons, click = s.click_release;
    s = DriverState{};
    s.enabled = true;
    s.buttons = held;
    s.click_release = click;
    s.xmax = video().width - 1;
    s.ymax = video().height - 1;
    s.x = video().width / 2;
    s.y = video().height / 2;
    s.shown = -1;
    s.ratio_x = 8;
    s.ratio_y = 16;
    s.speed_x = s.speed_y = s.double_threshold = 50;
    s.double_speed = 64;
    s.light_pen = true;
}

void set_range(int a, int b, int* lo, int* hi, int* pos) {
    *lo = std::min(a, b);
    *hi = std::max(a, b);
    *pos = clamp(*pos, *lo, *hi);
}

void press_info(bios::REGS& r, u16* counts, int* xs, int* ys) {
    int b = r.x.bx;
    r.x.ax = u16(g_state.buttons);
    if (b < 0 || b > 2) {
        r.x.bx = r.x.cx = r.x.dx = 0;
        return;
    }
    r.x.bx = counts[b];
    r.x.cx = u16(xs[b]);
    r.x.dx = u16(ys[b]);
    counts[b] = 0;
}

}  // namespace

namespace platform::internal {

void mouse_reset(bool installed) {
    g_installed = installed;
    g_state.buttons = g_state.click_release = 0;
    reset_driver();
}

bool mouse_installed() { return g_installed; }

void mouse_move_to(int x, int y, bool clamp_to_range) {
    DriverState& s = g_state;
    if (!g_installed || !s.enabled) return;
    int nx = clamp_to_range ? clamp(x, s.xmin, s.xmax) : clamp(x, 0, video().width - 1);
    int ny = clamp_to_range ? clamp(y, s.ymin, s.ymax) : clamp(y, 0, video().height - 1);
    s.moved_x += (nx - s.x) * s.ratio_x / 8;
    s.moved_y += (ny - s.y) * s.ratio_y / 8;
    s.x = nx;
    s.y = ny;
}

void mouse_place_at(int x, int y) {
    DriverState& s = g_state;
    if (!g_installed || !s.enabled) return;
    s.x = clamp(x, s.xmin, s.xmax);
    s.y = clamp(y, s.ymin, s.ymax);
}

void mouse_button(int bit, bool down) {
    DriverState& s = g_state;
    if (!g_installed || !s.enabled) return;
    int b = bit == 2 ? 1 : bit == 4 ? 2 : 0;
    if (down && !(s.buttons & bit)) {
        s.buttons |= bit;
        s.presses[b]++;
        s.press_x[b] = s.x, s.press_y[b] = s.y;
    } else if (!down && (s.buttons & bit)) {
        s.buttons &= ~bit;
        s.releases[b]++;
        s.release_x[b] = s.x, s.release_y[b] = s.y;
    }
}

void mouse_click_for_next_status(int bit) {
    if (!g_installed || !g_state.enabled) return;
    mouse_button(bit, true);
    g_state.click_release |= bit;
}

void mouse_service(bios::REGS& r, void* far_data) {
    DriverState& s = g_state;
    switch (r.x.ax) {
        case 0x00:  // reset and status
        case 0x21:  // software reset
            reset_driver();
            r.x.ax = 0xFFFF;
            r.x.bx = 2;
            break;
        case 0x01:  // show cursor
            if (s.shown < 0) s.shown++;
            break;
        case 0x02:  // hide cursor
            s.shown--;
            break;
        case 0x03:  // position and button status
            r.x.bx = u16(s.buttons);
            r.x.cx = u16(s.x);
            r.x.dx = u16(s.y);
            for (int bit = 1; bit <= 4; bit <<= 1)
                if (s.click_release & bit) mouse_button(bit, false);
            s.click_release = 0;
            break;
        case 0x04:  // set pointer position
            s.x = clamp(i16(r.x.cx), s.xmin, s.xmax);
            s.y = clamp(i16(r.x.dx), s.ymin, s.ymax);
            break;
        case 0x05:  // button press data
            press_info(r, s.presses, s.press_x, s.press_y);
            break;
        case 0x06:  // button release data
            press_info(r, s.releases, s.release_x, s.release_y);
            break;
        case 0x07:  // horizontal range
            set_range(i16(r.x.cx), i16(r.x.dx), &s.xmin, &s.xmax, &s.x);
            break;
        case 0x08:  // vertical range
            set_range(i16(r.x.cx), i16(r.x.dx), &s.ymin, &s.ymax, &s.y);
            break;
        case 0x09:  // graphics cursor: hot spot BX, CX; masks at ES:DX
            s.hot_x = i16(r.x.bx);
            s.hot_y = i16(r.x.cx);
            break;
        case 0x0A:  // text cursor: no text mode cursor to shape
            break;
        case 0x0B:  // motion counters since the last read
            r.x.cx = u16(s.moved_x);
            r.x.dx = u16(s.moved_y);
            s.moved_x = s.moved_y = 0;
            break;
        case 0x0C:  // event handler: kept, never called
            s.handler = {r.x.cx, far_data};
            break;
        case 0x0D: s.light_pen = true; break;   // light pen emulation on
        case 0x0E: s.light_pen = false; break;  // light pen emulation off
        case 0x0F:  // mickeys per 8 pixels
            s.ratio_x = std::max<int>(1, r.x.cx);
            s.ratio_y = std::max<int>(1, r.x.dx);
            break;
        case 0x10:  // conditional off region
            s.region[0] = i16(r.x.cx), s.region[1] = i16(r.x.dx);
            s.region[2] = i16(r.x.si), s.region[3] = i16(r.x.di);
            break;
        case 0x12:  // large graphics cursor: accepted
            r.x.ax = 0xFFFF;
            break;
        case 0x13:  // double speed threshold
            s.double_speed = r.x.dx;
            break;
        case 0x14: {  // exchange event handler: the old mask comes back in CX
            Handler old = s.handler;
            s.handler = {r.x.cx, far_data};
            r.x.cx = old.mask;
            break;
        }
        case 0x15:  // size of the driver state
            r.x.bx = u16(sizeof(DriverState));
            break;
        case 0x16:  // save driver state to ES:DX
            if (far_data) std::memcpy(far_data, &s, sizeof s);
            break;
        case 0x17:  // restore driver state from ES:DX
            if (far_data) std::memcpy(&s, far_data, sizeof s);
            break;
        case 0x18: {  // alternate handler for a shift-key mask
            u16 mask = r.x.cx;
            Handler* slot = nullptr;
            for (Handler& h : s.alt)
                if (h.mask == mask || (!slot && h.mask == 0)) slot = &h;
            if (!(mask & 0xE0) || !slot) {
                r.x.ax = 0xFFFF;
                break;
            }
            *slot = {mask, far_data};
            break;
        }
        case 0x19: {  // alternate handler's address: BX:DX, CX 0 when none
            u16 mask = r.x.cx;
            r.x.cx = 0;
            for (const Handler& h : s.alt)
                if (h.mask != 0 && h.mask == mask) {
                    r.x.cx = mask;
                    far_address(h.address, &r.x.bx, &r.x.dx);
                }
            break;
        }
        case 0x1A:  // set sensitivity
            s.speed_x = r.x.bx, s.speed_y = r.x.cx, s.double_threshold = r.x.dx;
            break;
        case 0x1B:  // get sensitivity
            r.x.bx = u16(s.speed_x), r.x.cx = u16(s.speed_y), r.x.dx = u16(s.double_threshold);
            break;
        case 0x1C:  // interrupt rate: polled here, nothing to set
            break;
        case 0x1D:  // set display page
            s.page = r.x.bx;
            break;
        case 0x1E:  // get display page
            r.x.bx = u16(s.page);
            break;
        case 0x1F:  // disable driver: AX stays 0x1F (done), BX old vector
            s.enabled = false;
            r.x.bx = 0;
            break;
        case 0x20:  // enable driver
            s.enabled = true;
            break;
        case 0x24:  // version 8.00, PS/2 mouse
            r.x.bx = 0x0800;
            r.h.ch = 4;
            r.h.cl = 0;
            break;
        default:  // unknown service: registers as passed
            break;
    }
}

}  // namespace platform::internal
