// One line of the dump tool's text files: built in a fixed buffer, written with CR LF.
#pragma once
#include <stdint.h>

#include "kit/bytes.h"
#include "vbedump/card_report.h"
#include "vbedump/report_call.h"

using ReportLine = TextBuf<160>;

// Writes line with CR LF and empties it.
REPORT_CALL void EmitLine(const TextSink& out, ReportLine& line);
// Writes text as a line of its own.
REPORT_CALL void EmitLine(const TextSink& out, Bytes text);

// A mode number in three hex digits or more, then "h".
REPORT_CALL void PutModeNumber(ReportLine& line, uint16_t mode);

inline void PutEither(ReportLine& line, bool first, Bytes a, Bytes b) { line.Put(first ? a : b); }

inline void PadLine(ReportLine& line, uint16_t column) {
    while (line.len < column) line.Put(' ');
}

// value / 10 with one decimal.
inline void PutTenths(ReportLine& line, uint32_t tenths) {
    line.PutDecimal(tenths / 10);
    line.Put('.');
    line.PutDecimal(tenths % 10);
}
