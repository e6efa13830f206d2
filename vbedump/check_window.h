// The banked window check: patterns written through the banks and read back.
#pragma once
#include <stdint.h>

#include "platform/capture/mode_verdict.h"
#include "vbedump/mode_banks.h"

namespace mode_test {

// The window verdict; v.bank says where a check failed.
uint8_t CheckWindow(Banks& b, ModeVerdict& v);
bool WindowPassed(uint8_t window);

}  // namespace mode_test
