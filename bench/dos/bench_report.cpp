// BENCH.TXT and PROBE.TXT: one line per measured case, written at the end and shown on screen.
#include "bench/dos/bench_report.h"

#include "kit/bytes.h"
#include "platform/pc.h"

namespace {

TextBuf<1536> report;

void Put(const char* text) {
    while (*text != 0) report.Put(static_cast<uint8_t>(*text++));
}

}  // namespace

void ReportLine(const char* name, const char* kind, uint16_t draws, uint32_t pit, uint32_t bytes) {
    Put(name);
    Put(" ");
    Put(kind);
    const uint32_t fields[] = {draws, pit, bytes};
    for (uint32_t field : fields) {
        Put(" ");
        report.PutDecimal(field);
    }
    Put("\r\n");
}

void WriteBenchReport(const char* file) {
    Bytes text = report.AsBytes();
    pc::TextWrite(text.data, text.len);
    uint16_t handle, error;
    if (pc::FileCreate(file, handle) != 0) return;
    pc::FileWrite(handle, text.data, text.len, error);
    pc::FileClose(handle);
}
