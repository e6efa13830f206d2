// One line of the dump tool's text files: built in a fixed buffer, written with CR LF.
#pragma once
#include <stdint.h>

#include "kit/bytes.h"
#include "vbedump/card_report.h"

using ReportLine = TextBuf<160>;

inline void EmitLine(const TextSink& out, ReportLine& line) {
    line.put("\r\n");
    out.write(out.context, reinterpret_cast<const char*>(line.data), line.len);
    line.clear();
}

// Out of line: the files that write report text share one copy.
void EmitLine(const TextSink& out, Bytes text);

// A mode number in three hex digits or more, then "h".
inline void PutModeNumber(ReportLine& line, uint16_t mode) {
    if (mode < 0x100) line.put('0');
    if (mode < 0x10) line.put('0');
    line.putHex(mode);
    line.put('h');
}

inline void PutEither(ReportLine& line, bool first, Bytes a, Bytes b) { line.put(first ? a : b); }

inline void PadLine(ReportLine& line, uint16_t column) {
    while (line.len < column) line.put(' ');
}

// value / 10 with one decimal.
inline void PutTenths(ReportLine& line, uint32_t tenths) {
    line.putDecimal(tenths / 10);
    line.put('.');
    line.putDecimal(tenths % 10);
}
