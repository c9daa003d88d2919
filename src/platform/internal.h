// Shared state between the parts of the stand-in. Not for the system's
// own code: that calls the service headers (dos.h, bgi.h, bios.h).
#pragma once
#include <string>

#include "platform/bios.h"
#include "types.h"

namespace platform::internal {

// Drive map: host folder of each drive ("" when absent), current drive.
void dos_reset(const std::string (&drives)[26], char current_drive);

// ---- The display adapter: frame buffer, palette registers, DAC. ----
enum class Adapter { vga, ega, ega64 };

struct Video {
    Adapter adapter = Adapter::vga;
    int width = 640;
    int height = 480;
    bool graphics = false;   // a graphics mode is set (else a text mode)
    int bios_mode = 3;       // the video mode last set
    u8 fb[640 * 480] = {};   // colour index of each pixel, row by row
    u8 palette[16] = {};     // palette registers: colour index -> DAC register
    u8 dac[256][3] = {};     // 6-bit red, green, blue
    unsigned long changes = 0;  // counts frame buffer and palette changes
    unsigned long cleared_at = 0;  // `changes` when the frame buffer was last clear
    bool draw = true;           // drawing calls write their pixels
};
Video& video();
void video_reset(Adapter adapter);
// Sets a mode's size, clears the screen and loads the default palette.
void video_set_mode(int bios_mode, int width, int height, bool graphics);
void video_default_palette();
inline void video_touch() { ++video().changes; }

void bgi_reset();

// ---- Keyboard buffer ----
void keyboard_reset();
void keyboard_push(u16 code);
int keyboard_count();

// ---- Mouse driver (interrupt 0x33) ----
void mouse_reset(bool installed);
bool mouse_installed();
void mouse_service(bios::REGS& r, void* far_data);
// Input from a front end or a key script.
void mouse_move_to(int x, int y, bool clamp_to_range);  // screen pixels
// Puts the pointer where the host pointer is, counting no motion: the first
// position after the host pointer enters the window is not a movement.
void mouse_place_at(int x, int y);
void mouse_button(int bit, bool down);
void mouse_click_for_next_status(int bit);  // held down until the next status read

// ---- Video BIOS (interrupt 0x10) ----
void video_bios_service(bios::REGS& r, void* far_data);

// Forgets the registered text cells.
void text_cells_reset();

// ---- Speaker ----
void speaker_reset();

// A far pointer handed to a service as a segment:offset pair, which
// bios::far_pointer turns back into the pointer.
void far_address(void* p, u16* segment, u16* offset);

}  // namespace platform::internal
