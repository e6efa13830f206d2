// The mode test's speed figures: a page written through the banks, and 4F05h calls.
#pragma once
#include <stdint.h>

#include "platform/capture/mode_verdict.h"
#include "vbedump/mode_banks.h"

namespace mode_test {

constexpr uint16_t BANK_CALLS_TIMED = 16;

void TimeWrites(Banks& b, ModeVerdict& v);

}  // namespace mode_test
