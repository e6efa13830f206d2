// The mode test as text: VBETEST.TXT, and the same lines in the card report.
#pragma once
#include <stdint.h>

#include "platform/capture/capture_trailer.h"
#include "vbedump/card_report.h"

struct TestTally {
    uint16_t passed, failed, skipped;
};
TestTally TallyOf(const CaptureTrailer& trailer);

// One line per verdict: the verdict, then " | " and the measured figures.
void WriteVerdictLines(const CaptureTrailer& trailer, uint32_t memoryKb, const TextSink& out);
// "  101h: ..." for every mode that cannot be set or whose window misbehaves;
// returns how many lines were written.
uint16_t WriteVerdictWarnings(const CaptureTrailer& trailer, uint32_t memoryKb, const TextSink& out);
// The whole of VBETEST.TXT, CP437 with CR LF line ends.
void WriteModeTestFile(const uint8_t controller[512], const CaptureTrailer& trailer, const TextSink& out);
