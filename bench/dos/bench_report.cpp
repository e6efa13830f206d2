// BENCH.TXT and PROBE.TXT: one line per measured case, written at the end and shown on screen.
#include "bench/dos/bench_report.h"

#include "kit/bytes.h"
#include "platform/pc.h"

namespace {

TextBuf<1536> report;

void Put(const char* text) {
    while (*text != 0) report.put(static_cast<uint8_t>(*text++));
}

}  // namespace

void ReportLine(const char* name, const char* kind, uint16_t draws, uint32_t pit, uint32_t bytes) {
    Put(name);
    Put(" ");
    Put(kind);
    const uint32_t fields[] = {draws, pit, bytes};
    for (uint32_t field : fields) {
        Put(" ");
        report.putDecimal(field);
    }
    Put("\r\n");
}

void WriteBenchReport(const char* file) {
    Bytes text = report.bytes();
    pc::textWrite(text.data, text.len);
    uint16_t handle, error;
    if (pc::fileCreate(file, handle) != 0) return;
    pc::fileWrite(handle, text.data, text.len, error);
    pc::fileClose(handle);
}
