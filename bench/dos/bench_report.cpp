// BENCH.TXT: one line per measured case, written at the end and shown on screen.
#include "bench/dos/bench_report.h"

#include "platform/pc.h"

namespace {

char report[1024];
uint16_t reportLen;

void Put(const char* text) {
    while (*text != 0 && reportLen < sizeof report) report[reportLen++] = *text++;
}

void PutDecimal(uint32_t value) {
    char digits[11];
    uint8_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0 && reportLen < sizeof report) report[reportLen++] = digits[--n];
}

}  // namespace

void ReportLine(const char* name, uint16_t draws, uint32_t pit, uint32_t stores, uint32_t excluded) {
    Put(name);
    const uint32_t fields[] = {draws, pit, stores, excluded};
    for (uint32_t field : fields) {
        Put(" ");
        PutDecimal(field);
    }
    Put("\r\n");
}

void WriteBenchReport() {
    pc::textWrite(report, reportLen);
    uint16_t handle, error;
    if (pc::fileCreate("BENCH.TXT", handle) != 0) return;
    pc::fileWrite(handle, report, reportLen, error);
    pc::fileClose(handle);
}
