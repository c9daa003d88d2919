// The SDL2 front end: a window showing the frame buffer, the real keyboard
// and mouse, and the speaker as a square wave.
#include "platform/window.h"

#include "platform/frontend.h"

#ifndef ORV_HAVE_SDL2

namespace platform {
std::unique_ptr<internal::FrontEnd> window_front_end(int) { return nullptr; }
}  // namespace platform

#else

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/cp866.h"
#include "platform/internal.h"
#include "platform/keyscript.h"
#include "platform/platform.h"

namespace platform::internal {
namespace {

constexpr Uint32 kPollInterval = 10;    // ms between event pumps from polls
constexpr Uint32 kPresentInterval = 16; // at most 60 pictures a second
constexpr int kAudioRate = 22050;

struct KeyMap {
    SDL_Keycode sym;
    u16 code;
};

// Keys that give no text: their BIOS codes.
const KeyMap kKeys[] = {
    {SDLK_ESCAPE, bios::KEY_ESC},   {SDLK_RETURN, bios::KEY_ENTER},   {SDLK_KP_ENTER, bios::KEY_ENTER},
    {SDLK_BACKSPACE, bios::KEY_BACKSPACE}, {SDLK_TAB, bios::KEY_TAB}, {SDLK_UP, bios::KEY_UP},
    {SDLK_DOWN, bios::KEY_DOWN},    {SDLK_LEFT, bios::KEY_LEFT},      {SDLK_RIGHT, bios::KEY_RIGHT},
    {SDLK_PAGEUP, bios::KEY_PGUP},  {SDLK_PAGEDOWN, bios::KEY_PGDN},  {SDLK_HOME, bios::KEY_HOME},
    {SDLK_END, bios::KEY_END},      {SDLK_INSERT, bios::KEY_INS},     {SDLK_DELETE, bios::KEY_DEL},
    {SDLK_F1, bios::KEY_F1},        {SDLK_F2, bios::KEY_F2},          {SDLK_F3, bios::KEY_F3},
    {SDLK_F4, bios::KEY_F4},        {SDLK_F5, bios::KEY_F5},          {SDLK_F6, bios::KEY_F6},
    {SDLK_F7, bios::KEY_F7},        {SDLK_F8, bios::KEY_F8},          {SDLK_F9, bios::KEY_F9},
    {SDLK_F10, bios::KEY_F10},      {SDLK_F11, bios::KEY_F11},        {SDLK_F12, bios::KEY_F12},
};

// The keypad without Num Lock: the cursor keys.
const KeyMap kKeypad[] = {
    {SDLK_KP_8, bios::KEY_UP},   {SDLK_KP_2, bios::KEY_DOWN}, {SDLK_KP_4, bios::KEY_LEFT},
    {SDLK_KP_6, bios::KEY_RIGHT}, {SDLK_KP_9, bios::KEY_PGUP}, {SDLK_KP_3, bios::KEY_PGDN},
    {SDLK_KP_7, bios::KEY_HOME}, {SDLK_KP_1, bios::KEY_END},  {SDLK_KP_0, bios::KEY_INS},
    {SDLK_KP_PERIOD, bios::KEY_DEL},
};

// A lost X connection (a dropped session, a stopped server) must not end
// the process inside Xlib, which by default exits from its error handler:
// the window's connection gets an exit hook that only notes the break, and
// the front end then acts as if the window were closed, so that the program
// ends through its own shutdown. Xlib is asked at run time because the hook
// came with Xlib 1.7; Display* is passed as an opaque pointer.
std::atomic<bool>& x_connection_lost() {
    static std::atomic<bool> lost{false};  // set from Xlib's callbacks
    return lost;
}

void on_x_exit(void*, void*) { x_connection_lost() = true; }
int on_x_io_error(void*) { return x_connection_lost() = true, 0; }

void watch_x_connection(SDL_Window* window) {
    using SetExitHandler = void (*)(void*, void (*)(void*, void*), void*);
    using SetIOHandler = void* (*)(int (*)(void*));
    auto set_exit = reinterpret_cast<SetExitHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorExitHandler"));
    auto set_io = reinterpret_cast<SetIOHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!set_exit || !set_io || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    set_io(on_x_io_error);  // in place of Xlib's message: the front end says it
    set_exit(info.info.x11.display, on_x_exit, nullptr);
}

class SdlFrontEnd : public FrontEnd {
  public:
    ~SdlFrontEnd() override {
        if (audio_) SDL_CloseAudioDevice(audio_);
        if (display_lost_) return;  // nothing left to tear down on a dead connection
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool open(int scale) {
        scale_ = scale;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        // SDL falls back to drivers that show nothing when no display is
        // reachable; a window nobody sees would wait for keys forever.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)
            return false;
        const Video& v = video();
        window_ = SDL_CreateWindow("Orvellacite", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   v.width * scale, v.height * scale, SDL_WINDOW_SHOWN);
        if (!window_) return false;
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        SDL_StartTextInput();
        watch_x_connection(window_);
        open_audio();
        return true;
    }

    // The window is gone or a stop signal came; true when SDL's video must
    // not be called any more.
    bool ended() {
        if (x_connection_lost() && !display_lost_) {
            display_lost_ = true;
            std::fprintf(stderr, "orvellacite: the display is gone; ending as if the window were closed\n");
        }
        if (display_lost_ || stop_requested()) close();
        return display_lost_;
    }

    void poll() override {
        if (ended()) return;
        Uint32 now = SDL_GetTicks();
        if (now - last_poll_ < kPollInterval) return;
        last_poll_ = now;
        pump();
        if (now - last_present_ >= kPresentInterval) present();
    }

    void present() override {
        if (display_lost_) return;
        const Video& v = video();
        last_present_ = SDL_GetTicks();
        if (!need_redraw_ && v.changes == shown_changes_ && v.width == tex_w_ && v.height == tex_h_) return;
        if (v.width != tex_w_ || v.height != tex_h_) {
            if (texture_) SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         v.width, v.height);
            if (!texture_) return;
            tex_w_ = v.width, tex_h_ = v.height;
            SDL_SetWindowSize(window_, v.width * scale_, v.height * scale_);
            pixels_.assign(size_t(v.width) * size_t(v.height), 0);
        }
        Uint32 colors[16];
        for (int i = 0; i < 16; ++i) {
            u8 r, g, b;
            palette_rgb(i, &r, &g, &b);
            colors[i] = 0xFF000000u | Uint32(r) << 16 | Uint32(g) << 8 | b;
        }
        for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = colors[v.fb[i] & 15];
        SDL_UpdateTexture(texture_, nullptr, pixels_.data(), v.width * 4);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        shown_changes_ = v.changes;
        need_redraw_ = false;
    }

    void wait_event(int ms) override {
        if (ended()) return;
        present();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, ms)) handle(e);
        if (!ended()) pump();
        last_poll_ = SDL_GetTicks();
    }

    bool interactive() const override { return true; }
    bool closed() const override { return closed_; }

    int shift_flags() override {
        SDL_Keymod m = SDL_GetModState();
        return (m & KMOD_RSHIFT ? 0x01 : 0) | (m & KMOD_LSHIFT ? 0x02 : 0) | (m & KMOD_CTRL ? 0x04 : 0) |
               (m & KMOD_ALT ? 0x08 : 0) | (m & KMOD_NUM ? 0x20 : 0) | (m & KMOD_CAPS ? 0x40 : 0);
    }

    void sound(int frequency) override {
        frequency_ = frequency;
        if (audio_) SDL_PauseAudioDevice(audio_, 0);
    }
    void nosound() override { frequency_ = 0; }

    // Waits the time out while the window stays alive.
    void delay(int ms) override {
        present();
        Uint32 end = SDL_GetTicks() + Uint32(ms);
        for (Uint32 now = SDL_GetTicks(); now < end; now = SDL_GetTicks()) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, int(end - now))) handle(e);
        }
    }

  private:
    void open_audio() {
        // Without a sound card only a sound server can play; ALSA's probe
        // would just print its complaints on standard error.
        if (!std::getenv("SDL_AUDIODRIVER") && !std::filesystem::exists("/dev/snd"))
            SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{}, have{};
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &SdlFrontEnd::fill_audio;
        want.userdata = this;
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio_) rate_ = have.freq;
    }

    // Square wave at the speaker's frequency, silence while it is off.
    static void fill_audio(void* self_ptr, Uint8* stream, int len) {
        auto* self = static_cast<SdlFrontEnd*>(self_ptr);
        auto* out = reinterpret_cast<Sint16*>(stream);
        int n = len / 2, f = self->frequency_;
        for (int i = 0; i < n; ++i) {
            if (f <= 0) {
                out[i] = 0;
                continue;
            }
            self->phase_ += double(f) / self->rate_;
            if (self->phase_ >= 1.0) self->phase_ -= 1.0;
            out[i] = self->phase_ < 0.5 ? 6000 : -6000;
        }
    }

    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    void key_down(const SDL_KeyboardEvent& k) {
        SDL_Keycode sym = k.keysym.sym;
        text_taken_ = false;
        bool ctrl = k.keysym.mod & KMOD_CTRL, alt = k.keysym.mod & KMOD_ALT;
        if (!(k.keysym.mod & KMOD_NUM))
            for (const KeyMap& m : kKeypad)
                if (m.sym == sym) return keyboard_push(m.code);
        for (const KeyMap& m : kKeys)
            if (m.sym == sym) {
                u16 code = m.code;
                if (sym == SDLK_TAB && (k.keysym.mod & KMOD_SHIFT)) code = bios::KEY_SHIFT_TAB;
                return keyboard_push(code);
            }
        // Control and Alt with a letter give no text: their codes here.
        if (sym >= SDLK_a && sym <= SDLK_z && (ctrl || alt)) {
            u16 scan = u16(key_code_of_char(u8(sym)) >> 8);
            keyboard_push(u16(scan << 8 | (alt ? 0 : sym - SDLK_a + 1)));
            text_taken_ = true;  // the letter SDL may still send as text belongs to this key
        }
    }

    void text_input(const char* text) {
        if (text_taken_) {
            text_taken_ = false;
            return;
        }
        std::string chars;
        if (!utf8_to_cp866(text, &chars)) return;
        for (char c : chars) keyboard_push(key_code_of_char(u8(c)));
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: close(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) close();
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) need_redraw_ = true;
                if (e.window.event == SDL_WINDOWEVENT_ENTER) pointer_entered_ = true;
                break;
            case SDL_KEYDOWN: key_down(e.key); break;
            case SDL_TEXTINPUT: text_input(e.text.text); break;
            case SDL_MOUSEMOTION: move_mouse(e.motion.x, e.motion.y); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2
                          : e.button.button == SDL_BUTTON_MIDDLE ? 4 : 0;
                move_mouse(e.button.x, e.button.y);
                // A press is held for exactly the next status read, however
                // soon or late the release follows: the program polls the
                // button state, so a quick click would fall between two reads
                // and a long one would be read again by the next screen.
                if (bit && e.type == SDL_MOUSEBUTTONDOWN) mouse_click_for_next_status(bit);
                break;
            }
            default: break;
        }
    }

    // One Esc at once, so that a running pass stops at its next keyboard
    // poll; every later wait gets its own Esc.
    void close() {
        if (!closed_) keyboard_push(bios::KEY_ESC);
        closed_ = true;
    }

    // Window pixels to screen pixels; the driver keeps the pointer in range.
    void move_mouse(int wx, int wy) {
        int ww, wh;
        SDL_GetWindowSize(window_, &ww, &wh);
        const Video& v = video();
        if (ww <= 0 || wh <= 0) return;
        const int x = wx * v.width / ww, y = wy * v.height / wh;
        if (pointer_entered_) mouse_place_at(x, y);
        else mouse_move_to(x, y, true);
        pointer_entered_ = false;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int tex_w_ = 0, tex_h_ = 0, scale_ = 2;
    std::vector<Uint32> pixels_;
    unsigned long shown_changes_ = ~0ul;
    bool need_redraw_ = true;
    bool closed_ = false;
    bool display_lost_ = false;  // the X connection broke: SDL's video is dead
    bool pointer_entered_ = true;  // the first position seen is no movement
    bool text_taken_ = false;      // the last key down already gave its code
    Uint32 last_poll_ = 0, last_present_ = 0;
    SDL_AudioDeviceID audio_ = 0;
    int rate_ = kAudioRate;
    std::atomic<int> frequency_{0};
    double phase_ = 0;
};

}  // namespace

}  // namespace platform::internal

namespace platform {
std::unique_ptr<internal::FrontEnd> window_front_end(int scale) {
    auto fe = std::make_unique<internal::SdlFrontEnd>();
    if (!fe->open(scale)) return nullptr;
    return fe;
}
}  // namespace platform

#endif
