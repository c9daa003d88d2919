// The PC speaker and the millisecond delay: the front end sounds and
// waits (headless does neither); every tone is logged for tests.
#include "platform/bios.h"
#include "platform/frontend.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {
std::vector<platform::Tone> g_tones;
int g_frequency = 0;  // 0 while silent
}  // namespace

namespace speaker {

void sound(int frequency) {
    if (frequency <= 0) return nosound();
    if (g_tones.size() == 256) g_tones.erase(g_tones.begin());
    g_tones.push_back({frequency, 0});
    g_frequency = frequency;
    platform::internal::frontend().sound(frequency);
}

void delay(int milliseconds) {
    if (milliseconds <= 0) return;
    if (g_frequency && !g_tones.empty()) g_tones.back().milliseconds += milliseconds;
    platform::internal::frontend().delay(milliseconds);
}

void nosound() {
    g_frequency = 0;
    platform::internal::frontend().nosound();
}

}  // namespace speaker

namespace platform {
const std::vector<Tone>& tones() { return g_tones; }
}  // namespace platform

namespace platform::internal {
void speaker_reset() {
    g_tones.clear();
    g_frequency = 0;
}
}  // namespace platform::internal
