// The banked window check: patterns written through the banks and read back.
#include "vbedump/check_window.h"

namespace mode_test {

namespace {

// Sixteen bytes at a video memory address, each probe with its own pattern.
struct Probe {
    uint32_t address;
};
constexpr uint16_t PROBE_LEN = 16;
constexpr uint16_t MOST_PROBES = 7;

void PatternOf(uint16_t probe, uint8_t bytes[PROBE_LEN]) {
    for (uint16_t i = 0; i < PROBE_LEN; ++i) bytes[i] = static_cast<uint8_t>(0xA5 ^ (probe * 47 + i * 13));
}

void AddProbe(Probe* probes, uint16_t& count, uint32_t address, uint32_t span) {
    if (address + PROBE_LEN > span) return;
    for (uint16_t i = 0; i < count; ++i)
        if (address < probes[i].address + PROBE_LEN && probes[i].address < address + PROBE_LEN) return;
    probes[count++].address = address;
}

}  // namespace

// The first, middle and last bank position the page needs, each at its start
// and where its window view ends (for the last: the page's last byte, which
// the pitch places), and 16 bytes across the first granularity step. All are
// written before any is read back, so banks that all show the same memory
// overwrite each other. Each half of a probe is read back on its own, so the
// probe across the step is read through two positions.
uint8_t CheckWindow(Banks& b, ModeVerdict& v) {
    uint16_t last = static_cast<uint16_t>((b.span - 1) / b.granularity);
    uint16_t positions[3] = {0, static_cast<uint16_t>(last / 2), last};
    Probe probes[MOST_PROBES];
    uint16_t count = 0;
    for (uint16_t p : positions) {
        uint32_t start = p * b.granularity;
        uint32_t seen = b.span - start < b.size ? b.span - start : b.size;
        AddProbe(probes, count, start + (seen >= 80 ? 64 : 0), b.span);
        if (seen >= PROBE_LEN) AddProbe(probes, count, start + seen - PROBE_LEN, b.span);
    }
    if (last >= 1) AddProbe(probes, count, b.granularity - PROBE_LEN / 2, b.span);

    uint8_t bytes[PROBE_LEN];
    for (uint16_t i = 0; i < count; ++i) {
        PatternOf(i, bytes);
        if (!Move(b, true, probes[i].address, bytes, PROBE_LEN)) {
            v.bank = b.failedAt;
            return WINDOW_REFUSED;
        }
    }
    if (b.readWindow == NO_WINDOW) return WINDOW_NOT_READABLE;
    uint8_t expected[PROBE_LEN];
    for (uint16_t i = 0; i < count; ++i) {
        PatternOf(i, expected);
        for (uint16_t half = 0; half < PROBE_LEN; half += PROBE_LEN / 2) {
            uint32_t address = probes[i].address + half;
            if (!ReadLow(b, address, bytes + half, PROBE_LEN / 2)) {
                v.bank = b.failedAt;
                return WINDOW_REFUSED;
            }
            for (uint16_t n = half; n < half + PROBE_LEN / 2; ++n) {
                if (bytes[n] == expected[n]) continue;
                v.bank = static_cast<uint16_t>(address / b.granularity);
                return WINDOW_DIFFERS;
            }
        }
    }
    if (b.readWindow == 1 && b.writeWindow == 0) return WINDOW_OK_READ_B;
    if (b.readWindow == 0 && b.writeWindow == 1) return WINDOW_OK_WRITE_B;
    return WINDOW_OK;
}

bool WindowPassed(uint8_t window) {
    return window == WINDOW_OK || window == WINDOW_OK_READ_B || window == WINDOW_OK_WRITE_B ||
           window == WINDOW_UNMOVED || window == WINDOW_OK_FIXED;
}

}  // namespace mode_test
