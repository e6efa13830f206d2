// The card report's lines: the controller's facts at the head, then the table of modes.
#pragma once
#include <stdint.h>

#include "vbedump/card_facts.h"
#include "vbedump/card_report.h"

void WriteControllerLines(const TextSink& out, const uint8_t* block, const ControllerModeList& list);

// One line per answered mode under column titles, the legend, then the first supported
// 640 x 480 x 8 mode; marks the listed modes answered and counts both into facts.
void WriteModeTable(const TextSink& out, const ModeSource& modes, ControllerModeList& list, ReportFacts& facts);
