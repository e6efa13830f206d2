// The mode test's speed figures: a page written through the banks, and 4F05h calls.
#include "vbedump/mode_timing.h"

#include "kit/pit_clock.h"
#include "platform/pc.h"

namespace mode_test {

// A full page of zeros through the banks with rep stosd, then 4F05h calls
// between the first two positions.
void TimeWrites(Banks& b, ModeVerdict& v) {
    b.known[0] = b.known[1] = false;
    uint8_t window = b.writeWindow;
    uint32_t start = PitNow();
    for (uint32_t at = 0; at < b.span;) {
        uint16_t position = static_cast<uint16_t>(at / b.granularity);
        uint32_t offset = at - position * b.granularity;
        uint32_t piece = b.size - offset < b.span - at ? b.size - offset : b.span - at;
        if (!Window(b, window, position)) return;
        for (uint32_t done = 0; done < piece; done += 0x8000) {
            uint32_t n = piece - done < 0x8000 ? piece - done : 0x8000;
            pc::FarFill(b.segment[window], static_cast<uint16_t>(offset + done), 0, static_cast<uint16_t>(n));
        }
        at += piece;
    }
    v.fillCounts = PitNow() - start;
    v.fillBytes = b.span;
    if (b.unbanked) return;  // no 4F05h to time: bankCounts stays 0
    uint16_t other = b.span > b.granularity ? 1 : 0;
    start = PitNow();
    for (uint16_t i = 0; i < BANK_CALLS_TIMED; ++i) {
        pc::Regs r = {};
        r.ax = 0x4F05;
        r.bx = window;
        r.dx = i & 1 ? other : 0;
        pc::Int10(r, nullptr, 0);
    }
    v.bankCounts = PitNow() - start;
}

}  // namespace mode_test
