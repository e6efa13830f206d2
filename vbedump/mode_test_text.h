// The mode test as text: VBETEST.TXT, and the same lines in the card report.
#pragma once
#include <stdint.h>

#include "platform/capture/capture_trailer.h"
#include "vbedump/card_report.h"
#include "vbedump/report_line.h"

struct TestTally {
    uint16_t passed, failed, skipped;
};

// One line per verdict of a capture's trailing block: the verdict, then " | "
// and the measured figures.
void WriteVerdictLines(const CaptureTrailer& trailer, uint32_t memoryKb, const TextSink& out);
// "  101h: ..." for every mode that cannot be set, whose window misbehaves or
// that needs more memory than the card reports; returns how many lines were written.
uint16_t WriteVerdictWarnings(const CaptureTrailer& trailer, uint32_t memoryKb, const TextSink& out);

// VBETEST.TXT as the verdicts come, so that it holds every mode however many
// there are: each verdict's line goes to lines, its warnings to warnings, and
// the whole file is put together at the end (the tally heads it).
struct ModeTestText {
    uint32_t memoryKb;
    TextSink lines, warnings;
    TestTally tally;
    uint16_t modes, warned;
};
ModeTestText StartModeTestText(const uint8_t controller[512], const TextSink& lines, const TextSink& warnings);
void PutVerdictText(ModeTestText& text, const ModeVerdict& verdict);
// "P passed, F failed, S skipped".
void PutTestTally(ReportLine& line, const TestTally& tally);

// Copies what a TextSink was given earlier (a string, a temporary file) to out.
struct TextCopy {
    void* context;
    void (*copy)(void* context, const TextSink& out);
};
// The whole of VBETEST.TXT, CP437 with CR LF line ends: the head, the lines, the warnings.
void WriteModeTestFile(const uint8_t controller[512], const ModeTestText& text, const TextCopy& lines,
                       const TextCopy& warnings, const TextSink& out);
