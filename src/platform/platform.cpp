// The stand-in as a whole: settings, reset, the front end, and the input
// wait through which a key script plays.
#include "platform/platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/bios.h"
#include "platform/frontend.h"
#include "platform/internal.h"
#include "platform/keyscript.h"

namespace platform {
namespace {

constexpr long kExhaustedWaitLimit = 10000;

struct Script {
    std::vector<ScriptToken> tokens;
    size_t next = 0;
    long exhausted_waits = 0;  // waits answered with Esc after the script
    std::string shots = ".";
};
Script g_script;
std::unique_ptr<internal::FrontEnd> g_front;

// A termination or hang-up signal ends the program as closing the window
// does, so its results file is complete; a second one ends it at once.
volatile std::sig_atomic_t g_stop_signal = 0;

void on_stop_signal(int sig) {
    if (g_stop_signal) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_stop_signal = sig;
}

class Headless : public internal::FrontEnd {
  public:
    // One Esc at once, so that a running pass stops at its next keyboard
    // poll; every later wait gets its own Esc.
    void poll() override {
        if (g_stop_signal && !esc_typed_) {
            esc_typed_ = true;
            internal::keyboard_push(bios::KEY_ESC);
        }
    }
    bool closed() const override { return internal::stop_requested(); }

  private:
    bool esc_typed_ = false;
};

std::string env(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : fallback;
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

[[noreturn]] void bad_setting(const char* what, const std::string& value, const char* allowed) {
    std::fprintf(stderr, "orvellacite: %s: invalid value '%s' (%s)\n", what, value.c_str(), allowed);
    std::exit(2);
}

void write_shot(const std::string& name) {
    std::string base = g_script.shots + "/" + name;
    if (!write_png(base + ".png")) std::fprintf(stderr, "orvellacite: cannot write %s.png\n", base.c_str());
    std::FILE* f = std::fopen((base + ".txt").c_str(), "wb");
    std::string text = screen_text();
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size())
        std::fprintf(stderr, "orvellacite: cannot write %s.txt\n", base.c_str());
    if (f) std::fclose(f);
}

// Types every "!" key that follows the token just taken.
void type_ahead() {
    Script& s = g_script;
    while (s.next < s.tokens.size() && s.tokens[s.next].kind == ScriptToken::key && s.tokens[s.next].ahead)
        internal::keyboard_push(s.tokens[s.next++].code);
}

void hand_over(const ScriptToken& t) {
    switch (t.kind) {
        case ScriptToken::key: internal::keyboard_push(t.code); break;
        case ScriptToken::mouse_move: internal::mouse_move_to(t.x, t.y, false); break;
        case ScriptToken::left_button: internal::mouse_click_for_next_status(1); break;
        case ScriptToken::right_button: internal::mouse_click_for_next_status(2); break;
        case ScriptToken::shot: write_shot(t.name); break;
    }
}

}  // namespace

Settings settings_from_env() {
    Settings s;
    s.display = env("ORVELLACITE_DISPLAY", "");
    s.adapter = env("ORVELLACITE_ADAPTER", "vga");
    std::string scale = env("ORVELLACITE_SCALE", "2");
    char* end = nullptr;
    long v = std::strtol(scale.c_str(), &end, 10);
    if (scale.empty() || *end != 0 || v < 1 || v > 16) bad_setting("ORVELLACITE_SCALE", scale, "1 to 16");
    s.scale = int(v);
    s.keys = env("ORVELLACITE_KEYS", "");
    s.shots = env("ORVELLACITE_SHOTS", ".");
    s.mouse = env("ORVELLACITE_MOUSE", "");
    for (char d = 'C'; d <= 'K'; ++d) {
        std::string name = std::string("ORVELLACITE_DRIVE_") + d;
        s.drives[d - 'A'] = env(name.c_str(), d == 'C' ? "." : "");
    }
    std::string cur = env("ORVELLACITE_CURRENT_DRIVE", "C");
    char c = cur.size() == 1 ? char(cur[0] & ~0x20) : 0;
    if (c < 'A' || c > 'K') bad_setting("ORVELLACITE_CURRENT_DRIVE", cur, "a letter A to K");
    s.current_drive = c;
    return s;
}

void init(const Settings& settings) {
    std::string display = lower(settings.display), adapter = lower(settings.adapter);
    std::string mouse = lower(settings.mouse);
    if (display != "" && display != "sdl" && display != "headless")
        bad_setting("ORVELLACITE_DISPLAY", settings.display, "sdl or headless");
    if (adapter != "vga" && adapter != "ega" && adapter != "ega64")
        bad_setting("ORVELLACITE_ADAPTER", settings.adapter, "vga, ega or ega64");
    if (mouse != "" && mouse != "present" && mouse != "none")
        bad_setting("ORVELLACITE_MOUSE", settings.mouse, "present or none");
    char drive = char(settings.current_drive & ~0x20);
    if (drive < 'A' || drive > 'Z') bad_setting("current drive", std::string(1, settings.current_drive), "a letter");

    Script script;
    std::string bad;
    if (!parse_key_script(settings.keys, &script.tokens, &bad)) {
        std::fprintf(stderr, "orvellacite: key script: invalid token '%s'\n", bad.c_str());
        std::exit(2);
    }
    script.shots = settings.shots.empty() ? "." : settings.shots;

    g_front.reset();
    bool reachable = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (display == "sdl" || (display.empty() && reachable)) {
        if (settings.window) g_front = settings.window(settings.scale);
        if (!g_front && display == "sdl")
            std::fprintf(stderr, "orvellacite: no SDL display available; running headless\n");
    }
    bool windowed = g_front != nullptr;
    if (!g_front) g_front = std::make_unique<Headless>();

    internal::video_reset(adapter == "vga" ? internal::Adapter::vga
                          : adapter == "ega" ? internal::Adapter::ega
                                             : internal::Adapter::ega64);
    internal::video().draw = settings.draw;
    internal::bgi_reset();
    internal::keyboard_reset();
    internal::mouse_reset(mouse == "present" || (mouse.empty() && windowed));
    internal::speaker_reset();
    internal::text_cells_reset();
    internal::dos_reset(settings.drives, drive);
    g_script = std::move(script);
    type_ahead();  // "!" keys at the start are in the buffer from the start
}

bool drawing() { return internal::video().draw; }

void init() { init(WindowMaker{nullptr}); }

void init(WindowMaker window) {
    Settings settings = settings_from_env();
    settings.window = window;
    init(settings);
    // After SDL's start, so that its own handlers give way to these.
    std::signal(SIGTERM, on_stop_signal);
    std::signal(SIGINT, on_stop_signal);
    std::signal(SIGHUP, on_stop_signal);
}

void wait_input() {
    internal::FrontEnd& fe = internal::frontend();
    fe.present();
    fe.poll();  // a played script keeps the window alive too
    Script& s = g_script;
    if (!fe.closed()) {
        while (s.next < s.tokens.size() && s.tokens[s.next].kind == ScriptToken::shot)
            write_shot(s.tokens[s.next++].name);
        if (s.next < s.tokens.size()) {
            hand_over(s.tokens[s.next++]);
            type_ahead();
            return;
        }
        if (fe.interactive()) {
            fe.wait_event(100);
            return;
        }
    }
    // The Esc of a stop that came just now answers this wait already.
    if (internal::keyboard_count() > 0) return;
    // No one at the keyboard: Esc, until the program has had enough of it.
    if (++s.exhausted_waits > kExhaustedWaitLimit) {
        std::fflush(stdout);
        std::fprintf(stderr, "key script exhausted\n");
        std::exit(3);
    }
    internal::keyboard_push(bios::KEY_ESC);
}

}  // namespace platform

namespace platform::internal {
bool stop_requested() { return g_stop_signal != 0; }

FrontEnd& frontend() {
    if (!g_front) g_front = std::make_unique<FrontEnd>();
    return *g_front;
}
}  // namespace platform::internal
