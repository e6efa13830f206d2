// The one copy of the report files' plain lines.
#include "vbedump/report_line.h"

void EmitLine(const TextSink& out, Bytes text) {
    ReportLine line;
    line.put(text);
    EmitLine(out, line);
}
