// The window front end (SDL2): a library of its own, linked only into the
// programs that show a window; they hand it to platform::init.
#pragma once
#include "platform/platform.h"

namespace platform {

// A window at `scale`, or null when SDL2 is not built in or no display
// answers. A WindowMaker.
std::unique_ptr<internal::FrontEnd> window_front_end(int scale);

}  // namespace platform
