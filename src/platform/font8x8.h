// The 8 x 8 bitmap font of outtextxy (code page 866).
#pragma once
#include "types.h"

namespace platform::internal {
extern const u8 font8x8[256][8];
}
