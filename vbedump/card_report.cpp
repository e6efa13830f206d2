// The card report (VBEINFO.TXT): controller facts, one line per answered mode, then warnings.
#include "vbedump/card_report.h"

#include "platform/capture/capture_layout.h"
#include "vbedump/card_facts.h"
#include "vbedump/card_lines.h"
#include "vbedump/card_warnings.h"
#include "vbedump/edid.h"
#include "vbedump/mode_test_text.h"
#include "vbedump/report_line.h"

using namespace capture;

// Builds the whole report in one fixed sequence around a shared mode list and facts. The list is
// read first, because the head prints its size. The table must precede the warnings, since it
// marks answered modes and fills in facts. A trailer adds the EDID section and, if its tested flag
// is set, the verdicts.
ReportFacts WriteCardReport(const uint8_t controller[512], const ModeSource& modes, const TextSink& out,
                            const CaptureTrailer* trailer) {
    ControllerModeList list;
    ReadControllerModeList(controller, list);
    WriteControllerLines(out, controller, list);

    // The two zeros are the mode count and the 640x480x8 mode, which WriteModeTable fills in.
    ReportFacts facts = {ReadLe16(controller + VERSION), uint32_t{ReadLe16(controller + TOTAL_MEMORY)} * 64, 0, 0};
    EmitLine(out, "");
    WriteModeTable(out, modes, list, facts);
    if (trailer && (trailer->flags & TRAILER_TESTED)) {
        EmitLine(out, "");
        EmitLine(out, "Mode test (VBEDUMP /TEST)");
        WriteVerdictLines(*trailer, facts.memoryKb, out);
    }
    if (trailer) WriteEdidSection(*trailer, modes, out);
    EmitLine(out, "");
    EmitLine(out, "Warnings");
    WriteCardWarnings(out, controller, list, modes, trailer, facts.memoryKb);
    return facts;
}
