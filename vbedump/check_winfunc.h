// The window function check: a far call of WinFuncPtr must move the window as 4F05h does.
#pragma once
#include <stdint.h>

#include "platform/capture/mode_verdict.h"
#include "vbedump/mode_banks.h"

namespace mode_test {

// The mode is set and its banked window passed its check.
void CheckWinfunc(const Mode& m, Banks& b, ModeVerdict& v);

}  // namespace mode_test
