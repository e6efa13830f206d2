// The report files' line helpers that every file calls, compiled once.
#include "vbedump/report_line.h"

void EmitLine(const TextSink& out, ReportLine& line) {
    line.Put("\r\n");
    out.write(out.context, reinterpret_cast<const char*>(line.data), line.len);
    line.Clear();
}

void EmitLine(const TextSink& out, Bytes text) {
    ReportLine line;
    line.Put(text);
    EmitLine(out, line);
}

void PutModeNumber(ReportLine& line, uint16_t mode) {
    if (mode < 0x100) line.Put('0');
    if (mode < 0x10) line.Put('0');
    line.PutHex(mode);
    line.Put('h');
}
