// The stand-in as a whole: settings, reset, and the input wait.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/internal.h"

namespace platform {
namespace {

std::string env(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : fallback;
}

}  // namespace

Settings settings_from_env() {
    Settings s;
    s.display = env("ORVELLACITE_DISPLAY", "");
    s.adapter = env("ORVELLACITE_ADAPTER", "vga");
    s.scale = std::atoi(env("ORVELLACITE_SCALE", "2").c_str());
    s.keys = env("ORVELLACITE_KEYS", "");
    s.shots = env("ORVELLACITE_SHOTS", ".");
    s.mouse = env("ORVELLACITE_MOUSE", "");
    for (char d = 'C'; d <= 'K'; ++d) {
        std::string name = std::string("ORVELLACITE_DRIVE_") + d;
        s.drives[d - 'A'] = env(name.c_str(), d == 'C' ? "." : "");
    }
    std::string cur = env("ORVELLACITE_CURRENT_DRIVE", "C");
    s.current_drive = cur.size() == 1 ? cur[0] : '?';
    return s;
}

void init(const Settings& settings) {
    internal::dos_reset(settings.drives, settings.current_drive);
}

void init() { init(settings_from_env()); }

}  // namespace platform
