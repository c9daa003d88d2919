// Wrappers over the mouse driver, software interrupt 0x33. Each loads the
// registers of one service; the far-pointer services pass ES:DX through
// int86x. Without a driver the registers come back as passed, which every
// wrapper below turns into a harmless result.
#include "screen/mouse.h"

#include <cstdlib>

#include "platform/bios.h"

i16 DriverPresent = 0;
i16 NumberOfButtons = 0;
i16 MouseX = 0, MouseY = 0;
i16 MouseButton = 0;
i16 WhichButton = 0;
i16 MousePressed = 0;
i16 MouseWhereX = 0, MouseWhereY = 0;
i16 MouseMovedX = 0, MouseMovedY = 0;
i16 MouseXSpeed = 0, MouseYSpeed = 0, MouseDoubleThreshold = 0;
void* mouse_saved_state = nullptr;

namespace {

bios::REGS service(u16 ax) {
    bios::REGS r{};
    r.x.ax = ax;
    return r;
}

bios::REGS call(bios::REGS r, void* far_data = nullptr) {
    if (far_data)
        bios::int86x(0x33, &r, &r, far_data);
    else
        bios::int86(0x33, &r, &r);
    return r;
}

// Services 5 and 6: the press or release data of one button.
int button_data(u16 ax, int button) {
    bios::REGS r = service(ax);
    r.x.bx = u16(button);
    r = call(r);
    WhichButton = i16(button);
    // Without a driver BX would still hold the button number: no count.
    if (!DriverPresent) return 0;
    MouseWhereX = i16(r.x.cx);
    MouseWhereY = i16(r.x.dx);
    MouseButton = i16(r.x.ax);
    MousePressed = i16(r.x.bx);
    return MousePressed;
}

}  // namespace

int InitMouseDriver() {
    bios::REGS r = call(service(0));
    DriverPresent = i16(r.x.ax);
    NumberOfButtons = r.x.bx == 0xFFFF ? 2 : i16(r.x.bx);
    return DriverPresent;
}

void ShowMouseCursor() { call(service(1)); }
void HideMouseCursor() { call(service(2)); }

int GetMouseStatus() {
    bios::REGS r = call(service(3));
    MouseX = i16(r.x.cx);
    MouseY = i16(r.x.dx);
    MouseButton = i16(r.x.bx);
    return i16(r.x.bx);
}

void SetMousePosition(int x, int y) {
    bios::REGS r = service(4);
    r.x.cx = u16(x);
    r.x.dx = u16(y);
    call(r);
    MouseX = i16(x);
    MouseY = i16(y);
}

int GetMouseDown(int button) { return button_data(5, button); }
int GetMouseUp(int button) { return button_data(6, button); }

void SetMouseXRange(int min, int max) {
    bios::REGS r = service(7);
    r.x.cx = u16(min);
    r.x.dx = u16(max);
    call(r);
}

void SetMouseYRange(int min, int max) {
    bios::REGS r = service(8);
    r.x.cx = u16(min);
    r.x.dx = u16(max);
    call(r);
}

// The record starts with the hot spot, two signed bytes.
void SetMouseCursor(const void* cursor) {
    const auto* rec = static_cast<const i8*>(cursor);
    bios::REGS r = service(9);
    r.x.bx = u16(rec[0]);
    r.x.cx = u16(rec[1]);
    call(r, const_cast<void*>(cursor));
}

int GetMouseMove() {
    bios::REGS r = call(service(11));
    MouseMovedX = i16(r.x.cx);
    MouseMovedY = i16(r.x.dx);
    return MouseMovedX != 0 || MouseMovedY != 0;
}

void SetMouseHandler(void* handler, int mask) {
    bios::REGS r = service(12);
    r.x.cx = u16(mask);
    call(r, handler);
}

void SetLightPenEmulation(int flag) { call(service(flag ? 13 : 14)); }

void SetMickeyRatio(int x, int y) {
    bios::REGS r = service(15);
    r.x.cx = u16(x);
    r.x.dx = u16(y);
    call(r);
}

void SetUpdateRegion(int left, int top, int right, int bottom) {
    bios::REGS r = service(16);
    r.x.cx = u16(left);
    r.x.dx = u16(top);
    r.x.si = u16(right);
    r.x.di = u16(bottom);
    call(r);
}

int SetLargeMouseCursor(int size, int hotspot, const void* bitmap) {
    bios::REGS r = service(18);
    r.h.bh = u8(size & 0xFF);
    r.h.ch = u8((size >> 8) & 0xFF);
    r.h.bl = u8(hotspot & 0xFF);
    r.h.cl = u8((hotspot >> 8) & 0xFF);
    r = call(r, const_cast<void*>(bitmap));
    return r.x.ax == 0xFFFF;
}

void ExchangeMouseHandler(void* handler, int mask) {
    bios::REGS r = service(20);
    r.x.cx = u16(mask);
    call(r, handler);
}

int GetDriverStateSize() { return call(service(21)).x.bx; }

void* GetDriverState() {
    int size = GetDriverStateSize();
    if (size <= 0) return nullptr;  // no driver, nothing to save
    void* block = std::malloc(size_t(size));
    if (!block) return nullptr;
    bios::REGS r = service(22);
    r.x.bx = u16(size);
    call(r, block);
    return block;
}

void SetDriverState(void* block) {
    if (!block) return;
    bios::REGS r = service(23);
    r.x.bx = u16(GetDriverStateSize());
    call(r, block);
}

int SetAltMouseHandler(void* handler, int mask) {
    bios::REGS r = service(24);
    r.x.cx = u16(mask);
    return call(r, handler).x.ax != 24;
}

void* GetAltMouseHandler(int mask) {
    bios::REGS r = service(25);
    r.x.cx = u16(mask);
    r = call(r);
    return r.x.cx != 0 ? bios::far_pointer(r.x.bx, r.x.dx) : nullptr;
}

void SetMouseSensitivity(int x, int y, int threshold) {
    bios::REGS r = service(26);
    r.x.bx = u16(x);
    r.x.cx = u16(y);
    r.x.dx = u16(threshold);
    call(r);
    MouseXSpeed = i16(x);
    MouseYSpeed = i16(y);
    MouseDoubleThreshold = i16(threshold);
}

int GetMouseSensitivity() {
    bios::REGS r = call(service(27));
    MouseXSpeed = i16(r.x.bx);
    MouseYSpeed = i16(r.x.cx);
    MouseDoubleThreshold = i16(r.x.dx);
    return MouseDoubleThreshold;
}

void SetMouseDisplayPage(int page) {
    bios::REGS r = service(29);
    r.x.bx = u16(page);
    call(r);
}

int GetMouseDisplayPage() { return call(service(30)).x.bx; }

int DisableMouseDriver() { return call(service(31)).x.ax != 31; }
int EnableMouseDriver() { return call(service(32)).x.ax != 32; }

int ResetMouse() { return call(service(33)).x.ax != 33; }

int StartMouse() {
    DriverPresent = i16(ResetMouse());
    if (!DriverPresent) return 0;
    mouse_saved_state = GetDriverState();
    return InitMouseDriver();
}

void EndMouse() {
    if (!DriverPresent) return;
    SetDriverState(mouse_saved_state);
    std::free(mouse_saved_state);
    mouse_saved_state = nullptr;
}
