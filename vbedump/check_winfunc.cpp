// The window function check: a far call of WinFuncPtr must move the window as 4F05h does.
#include "vbedump/check_winfunc.h"

#include "kit/pit_clock.h"
#include "platform/pc.h"
#include "vbedump/mode_timing.h"

namespace mode_test {

namespace {

constexpr uint16_t PROBE_LEN = 16;

void PatternOf(uint8_t salt, uint8_t bytes[PROBE_LEN]) {
    for (uint16_t i = 0; i < PROBE_LEN; ++i) bytes[i] = static_cast<uint8_t>(0x5A ^ salt ^ i * 11);
}

// BH 0 (set), BL the window, DX the position, as for 4F05h; false when the
// function took a word too many off the stack.
bool CallWinfunc(const Mode& m, uint8_t window, uint16_t position) {
    pc::Regs r = {};
    r.bx = window;
    r.dx = position;
    return pc::FarCallAt(m.winFuncSeg, m.winFuncOff, r);
}

// Places both windows at position through the window function; the verdict
// so far (WINFUNC_OK while the read window shows the pattern).
uint8_t Shows(const Mode& m, Banks& b, uint16_t position, uint8_t salt) {
    if (!CallWinfunc(m, b.readWindow, position)) return WINFUNC_BREAKS_STACK;
    if (b.writeWindow != b.readWindow && !CallWinfunc(m, b.writeWindow, position)) return WINFUNC_BREAKS_STACK;
    uint8_t bytes[PROBE_LEN], expected[PROBE_LEN];
    pc::FarRead(b.segment[b.readWindow], 0, bytes, PROBE_LEN);
    PatternOf(salt, expected);
    for (uint16_t i = 0; i < PROBE_LEN; ++i)
        if (bytes[i] != expected[i]) return WINFUNC_DIFFERS;
    return WINFUNC_OK;
}

}  // namespace

// Patterns at the starts of positions 0 and 1 through 4F05h; the window
// function then moves the window to 1 and back to 0, and each time the
// window must show that position's pattern. Then as many calls as the
// 4F05h figure takes, timed.
void CheckWinfunc(const Mode& m, Banks& b, ModeVerdict& v) {
    if (m.winFuncSeg == 0 && m.winFuncOff == 0) {
        v.winfunc = WINFUNC_NULL;
        return;
    }
    if (b.fixed || b.unbanked || b.span <= b.granularity) {
        v.winfunc = WINFUNC_ONE_BANK;
        return;
    }
    uint8_t bytes[PROBE_LEN];
    PatternOf(1, bytes);
    if (!Move(b, true, b.granularity, bytes, PROBE_LEN)) return;
    PatternOf(0, bytes);
    if (!Move(b, true, 0, bytes, PROBE_LEN)) return;
    b.known[0] = b.known[1] = false;
    v.winfunc = Shows(m, b, 1, 1);
    if (v.winfunc == WINFUNC_OK) v.winfunc = Shows(m, b, 0, 0);
    if (v.winfunc != WINFUNC_OK && v.winfunc != WINFUNC_DIFFERS) return;
    uint32_t start = PitNow();
    for (uint16_t i = 0; i < BANK_CALLS_TIMED; ++i) CallWinfunc(m, b.writeWindow, i & 1);
    v.winfuncCounts = PitNow() - start;
}

}  // namespace mode_test
