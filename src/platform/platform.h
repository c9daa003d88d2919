// The stand-in as a whole: set-up from the environment, the front end,
// and the wait through which every input loop of the program blocks.
#pragma once
#include <memory>
#include <string>
#include <vector>
#include "types.h"

namespace platform {

namespace internal {
class FrontEnd;
}
// Opens a program's window at `scale` screen pixels a pixel; null when no
// display answers.
using WindowMaker = std::unique_ptr<internal::FrontEnd> (*)(int scale);

// Reads the ORVELLACITE_* settings and starts the front end. Called once by
// a program's main before anything else; calling it again resets the
// stand-in (tests do so): frame buffer, palette, keyboard buffer, key
// script, mouse, drives. A setting or key script that is not valid ends
// the program with exit code 2 and a message naming it.
void init();
// The same for a program that can show a window: `window` opens it when the
// display setting asks for one (or a display is reachable). Without a maker
// the stand-in runs headless.
void init(WindowMaker window);

// Settings a program or a test may give instead of the environment.
struct Settings {
    std::string display = "";   // "sdl", "headless", or "" to choose
    std::string adapter = "vga";  // "vga", "ega", "ega64"
    int scale = 2;
    std::string keys;           // key script
    std::string shots = ".";    // screenshot folder
    std::string mouse = "";     // "present", "none", or "" for the default
    std::string drives[26] = {"", "", "."};  // host folder of each drive, "" when absent;
                                             // C is the current directory
    char current_drive = 'C';
    WindowMaker window = nullptr;  // the program's window, if it has one
    // Drawing lands in the frame buffer. Off, the graphics calls keep their
    // state (viewport, colours, result) but leave the pixels alone: for runs
    // in which nobody looks at the screen.
    bool draw = true;
};
Settings settings_from_env();
void init(const Settings& settings);

// Whether drawing lands in the frame buffer (Settings::draw): callers may skip
// building images nobody will see.
bool drawing();

// The program waits for input here: the screen is presented, pending
// screenshots of the key script are written, the script hands over its
// next token (and every "!" key after it), and without a script the call
// blocks (without burning a core) until a key or mouse event may have
// arrived. A used-up script gives Esc; after 10 000 such waits the program
// ends with exit code 3 ("key script exhausted" on standard error).
void wait_input();

// The console registers its shadow text cells so that screenshots can
// write the screen's text: `cells` is rows x stride bytes in code page 866.
void set_text_cells(const u8* cells, int stride, const i16* rows, const i16* cols);

// Frame buffer and palette, for front ends and tests.
int screen_width();
int screen_height();
const u8* framebuffer();  // screen_width() x screen_height() colour indexes
void palette_rgb(int index, u8* r, u8* g, u8* b);
bool write_png(const std::string& path);
std::string screen_text();  // the registered text cells as UTF-8 lines

// Typing keys into the BIOS keyboard buffer (front ends and tests).
void push_key(u16 code);

// The tones the speaker sounded since init, oldest first (the last 256):
// frequency in hertz and the delay time spent while it sounded.
struct Tone {
    int frequency;
    int milliseconds;
};
const std::vector<Tone>& tones();

}  // namespace platform
