// BIOS services: the keyboard and the software interrupt call.
#pragma once
#include "types.h"

namespace bios {

// bioskey(0): waits for a key, removes it and returns its code (scan code
// in the high byte, character in the low byte). bioskey(1): 0 when no key
// is waiting, else the waiting key's code, left in the buffer.
int bioskey(int cmd);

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
