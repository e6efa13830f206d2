// The linear frame buffer check: patterns through PhysBasePtr, read back there and through the banked window.
#pragma once
#include <stdint.h>

#include "platform/capture/mode_verdict.h"
#include "vbedump/mode_banks.h"

namespace mode_test {

// The mode is set (banked); b is its banked view, read through where
// windowWorks. Leaves the mode set with the frame buffer, or as it was.
void CheckLfb(const Mode& m, Banks& b, bool windowWorks, ModeVerdict& v);

}  // namespace mode_test
