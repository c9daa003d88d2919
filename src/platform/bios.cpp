// The BIOS keyboard buffer and the software interrupt call.
#include "platform/bios.h"

#include <deque>
#include <vector>

#include "platform/frontend.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

// Keys typed and not yet read. Larger than the BIOS's 15 keys so that
// scripts and tests may type far ahead; beyond it keys are dropped.
constexpr size_t kKeyCapacity = 256;
std::deque<u16> g_keys;

// Far pointers passed to services, by segment (offset 0): the segment is
// 0x8000 plus the index.
std::vector<void*> g_far;

}  // namespace

namespace bios {

int bioskey(int cmd) {
    switch (cmd) {
        case 0x00:  // read keystroke, waiting for one
        case 0x10: {
            platform::internal::frontend().poll();
            while (g_keys.empty()) platform::wait_input();
            u16 code = g_keys.front();
            g_keys.pop_front();
            return code;
        }
        case 0x01:  // keystroke status: the waiting key, left in the buffer
        case 0x11:
            platform::internal::frontend().poll();
            if (g_keys.empty()) return 0;
            return g_keys.front() == 0 ? -1 : g_keys.front();  // a zero code is -1, as Ctrl-Break
        case 0x02:  // shift flags
        case 0x12:
            platform::internal::frontend().poll();
            return platform::internal::frontend().shift_flags();
        default:
            return 0;
    }
}

void int86(int intno, const REGS* in, REGS* out) { int86x(intno, in, out, nullptr); }

void int86x(int intno, const REGS* in, REGS* out, void* far_data) {
    REGS r = *in;  // in and out may be the same
    switch (intno) {
        case 0x10: platform::internal::video_bios_service(r, far_data); break;  // video BIOS
        case 0x33:  // mouse driver
            // Mouse events come in during mouse calls, as keys do during keyboard calls.
            platform::internal::frontend().poll();
            // Without a driver the vector leads nowhere: registers come back as passed.
            if (platform::internal::mouse_installed()) platform::internal::mouse_service(r, far_data);
            break;
        default: break;
    }
    *out = r;
}

void* far_pointer(u16 segment, u16 offset) {
    size_t index = size_t(segment) - 0x8000;
    if (offset != 0 || segment < 0x8000 || index >= g_far.size()) return nullptr;
    return g_far[index];
}

}  // namespace bios

namespace platform {
void push_key(u16 code) { internal::keyboard_push(code); }
}  // namespace platform

namespace platform::internal {

void keyboard_reset() { g_keys.clear(); }

void keyboard_push(u16 code) {
    if (g_keys.size() < kKeyCapacity) g_keys.push_back(code);
}

int keyboard_count() { return int(g_keys.size()); }

void far_address(void* p, u16* segment, u16* offset) {
    *offset = 0;
    if (!p) {
        *segment = 0;
        return;
    }
    for (size_t i = 0; i < g_far.size(); ++i)
        if (g_far[i] == p) {
            *segment = u16(0x8000 + i);
            return;
        }
    if (g_far.size() >= 0x7FFF) {  // a program passes a handful; never run out
        *segment = 0;
        return;
    }
    g_far.push_back(p);
    *segment = u16(0x8000 + g_far.size() - 1);
}

}  // namespace platform::internal
