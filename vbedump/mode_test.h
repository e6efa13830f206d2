// VBEDUMP /TEST: every answered mode set, then each check in its turn, timed and shown.
#pragma once
#include <stdint.h>

#include "platform/capture/mode_verdict.h"
#include "vbedump/card_report.h"

// Where each verdict goes, in the modes' order.
struct VerdictSink {
    void* context;
    void (*put)(void* context, const ModeVerdict& verdict);
};

// Tests every mode of modes on the machine, in their order, then returns to
// text mode; false when Esc ended it early (later modes still get a verdict).
bool RunModeTests(const uint8_t controller[512], const ModeSource& modes, const VerdictSink& verdicts);
