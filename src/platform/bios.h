// BIOS services: the keyboard and the software interrupt call.
#pragma once
#include "types.h"

namespace bios {

// bioskey(0): waits for a key, removes it and returns its code (scan code
// in the high byte, character in the low byte). bioskey(1): 0 when no key
// is waiting, else the waiting key's code, left in the buffer.
int bioskey(int cmd);

// Key codes as bioskey gives them: scan code in the high byte, character
// in the low byte (0 for keys without one). The system tests the first
// ten; the key scripts and the window speak the rest.
constexpr int KEY_ESC = 0x011B;        // 283
constexpr int KEY_ENTER = 0x1C0D;      // 7181
constexpr int KEY_BACKSPACE = 0x0E08;  // 3592
constexpr int KEY_UP = 0x4800;         // 18432
constexpr int KEY_DOWN = 0x5000;       // 20480
constexpr int KEY_LEFT = 0x4B00;       // 19200
constexpr int KEY_RIGHT = 0x4D00;      // 19712
constexpr int KEY_PGUP = 0x4900;       // 18688
constexpr int KEY_PGDN = 0x5100;       // 20736
constexpr int KEY_DEL = 0x5300;        // 21248
constexpr int KEY_TAB = 0x0F09, KEY_SHIFT_TAB = 0x0F00;
constexpr int KEY_SPACE = 0x3920;
constexpr int KEY_HOME = 0x4700;
constexpr int KEY_END = 0x4F00;
constexpr int KEY_INS = 0x5200;
constexpr int KEY_F1 = 0x3B00, KEY_F2 = 0x3C00, KEY_F3 = 0x3D00, KEY_F4 = 0x3E00,
              KEY_F5 = 0x3F00, KEY_F6 = 0x4000, KEY_F7 = 0x4100, KEY_F8 = 0x4200,
              KEY_F9 = 0x4300, KEY_F10 = 0x4400;
constexpr int KEY_F11 = 0x8500, KEY_F12 = 0x8600;  // the enhanced keyboard's codes

struct WordRegs { u16 ax, bx, cx, dx, si, di, cflag; };
struct ByteRegs { u8 al, ah, bl, bh, cl, ch, dl, dh; };
union REGS {
    WordRegs x;
    ByteRegs h;
};

// Software interrupt with a full register set: 0x10 video BIOS,
// 0x33 mouse driver. `far_data` stands for the far pointer ES:DX of the
// services that take one (null for the others).
void int86(int intno, const REGS* in, REGS* out);
void int86x(int intno, const REGS* in, REGS* out, void* far_data);

// The pointer behind a far address segment:offset that a service gave
// back in registers (a handler address, say); null for any other address.
void* far_pointer(u16 segment, u16 offset);

}  // namespace bios

namespace speaker {
void sound(int frequency);
void delay(int milliseconds);
void nosound();
}  // namespace speaker
