// The mode test's "seen": a frame and the mode's name shown for a second.
#pragma once
#include <stdint.h>

#include "vbedump/mode_banks.h"

namespace mode_test {

// Shows the pattern for a second; any key ends the second early, Esc the
// test. The SeenVerdict.
uint8_t Show(Banks& b, const Mode& m);

}  // namespace mode_test
