// Shared state between the parts of the stand-in. Not for the system's
// own code: that calls the service headers (dos.h, bgi.h, bios.h).
#pragma once
#include <string>
#include "types.h"

namespace platform::internal {

// Drive map: host folder of each drive ("" when absent), current drive.
void dos_reset(const std::string (&drives)[26], char current_drive);

}  // namespace platform::internal
