// The front end: what shows the frame buffer and feeds real keys and mouse
// events. Headless is the base class itself; SDL2 overrides it.
#pragma once
#include <memory>

namespace platform::internal {

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // Called from every keyboard and mouse poll: takes in pending events
    // (rate-limited) and shows the screen now and then.
    virtual void poll() {}
    // Shows the frame buffer now.
    virtual void present() {}
    // Blocks until an event arrives or `ms` pass, taking events in.
    virtual void wait_event(int /*ms*/) {}
    // A real keyboard feeds the program once the key script is used up.
    virtual bool interactive() const { return false; }
    // The window was closed: every further wait receives Esc.
    virtual bool closed() const { return false; }
    virtual int shift_flags() { return 0; }
    virtual void sound(int /*frequency*/) {}
    virtual void nosound() {}
    virtual void delay(int /*milliseconds*/) {}
};

FrontEnd& frontend();
// A termination or hang-up signal has come.
bool stop_requested();

}  // namespace platform::internal
