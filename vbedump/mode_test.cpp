// VBEDUMP /TEST: every answered mode set, then each check in its turn, timed and shown.
#include "vbedump/mode_test.h"

#include "kit/bios_mode.h"
#include "kit/pit_clock.h"
#include "platform/capture/capture_layout.h"
#include "platform/pc.h"
#include "vbedump/check_lfb.h"
#include "vbedump/check_window.h"
#include "vbedump/check_winfunc.h"
#include "vbedump/mode_banks.h"
#include "vbedump/mode_show.h"
#include "vbedump/mode_timing.h"
#include "vbedump/same_answer.h"

using namespace capture;
using namespace mode_test;

namespace {

constexpr uint8_t ESC = 0x1B;

uint8_t SkipReason(const Mode& m) {
    if (!(m.attributes & SUPPORTED)) return TEST_SKIP_UNSUPPORTED;
    if (m.model == MODEL_TEXT || !(m.attributes & GRAPHICS)) return TEST_SKIP_TEXT;
    if (m.width == 0 || m.height == 0 || m.bpp == 0 || m.pitch == 0) return TEST_SKIP_SIZE_UNKNOWN;
    if (m.bpp < 4 || m.bpp > 32) return TEST_SKIP_DEPTH;
    if ((m.attributes & NO_BANKED_WINDOW) || !WindowPresent(m.winA, m.version)) return TEST_SKIP_NO_WINDOW;
    Banks b;
    if (BanksOf(m, b) == WINDOW_OK && b.fixed && b.span > b.size) return TEST_SKIP_FIXED_WINDOW;
    return TEST_TRIED;
}

bool EscWaiting() {
    uint8_t key[2];
    bool esc = false;
    while (pc::KeyRead(key) != 0)
        if (key[0] == ESC) esc = true;
    return esc;
}

// Sets the mode (bit 15 clear: the BIOS clears the memory) and asks which is set.
bool SetMode(const Mode& m, ModeVerdict& v) {
    pc::Regs r = {};
    r.ax = 0x4F02;
    r.bx = m.number & 0x3FFF;
    uint32_t start = PitNow();
    pc::Int10(r, nullptr, 0);
    v.setCounts = PitNow() - start;
    if (r.ax != ANSWERED) {
        v.set = SET_REFUSED;
        v.setDetail = r.ax;
        return false;
    }
    r = {};
    r.ax = 0x4F03;
    pc::Int10(r, nullptr, 0);
    if (r.ax != ANSWERED || (r.bx & 0x3FFF) != (m.number & 0x3FFF)) {
        v.set = SET_OTHER_MODE;
        v.setDetail = r.ax == ANSWERED ? r.bx : r.ax;
        return false;
    }
    v.set = SET_OK;
    return true;
}

// A page that fits one window but reads back wrong through the banks is
// tried once more through the window as the mode set left it: a BIOS that
// answers 4F05h without moving the window (the Cirrus SeaVGABIOS in its VGA
// modes) then still works for such a page, which is said as a warning.
uint8_t CheckUnmoved(Banks& b, ModeVerdict& v) {
    uint16_t bank = v.bank;
    b.known[0] = b.known[1] = false;
    Window(b, b.writeWindow, 0);
    if (b.readWindow != NO_WINDOW) Window(b, b.readWindow, 0);
    KeepUnmoved(b);
    if (WindowPassed(CheckWindow(b, v))) return WINDOW_UNMOVED;
    v.bank = bank;
    return WINDOW_DIFFERS;
}

void TestMode(const Mode& m, ModeVerdict& v) {
    if (!SetMode(m, v)) return;
    Banks b;
    v.window = BanksOf(m, b);
    if (v.window == WINDOW_BAD_GRANULARITY) v.bank = m.granularityKb;
    if (v.window == WINDOW_OK) v.window = CheckWindow(b, v);
    if (v.window == WINDOW_OK && b.fixed) v.window = WINDOW_OK_FIXED;
    if (v.window == WINDOW_DIFFERS && !b.fixed && b.span <= b.size) v.window = CheckUnmoved(b, v);
    // A window that does not move where 4F05h says cannot show where another way put bytes.
    bool windowWorks = WindowPassed(v.window) && v.window != WINDOW_UNMOVED;
    if (windowWorks) CheckWinfunc(m, b, v);
    if (v.window != WINDOW_BAD_GRANULARITY && v.window != WINDOW_NOT_WRITABLE && v.window != WINDOW_REFUSED) {
        TimeWrites(b, v);
        v.seen = Show(b, m);
        if (v.seen == SEEN_ESC) return;
    }
    CheckLfb(m, b, windowWorks, v);
}

}  // namespace

bool RunModeTests(const uint8_t controller[512], const ModeSource& modes, const VerdictSink& verdicts) {
    uint16_t version = ReadLe16(controller + VERSION);
    bool escaped = false;
    uint16_t number;
    uint8_t info[MODE_INFO_SIZE];
    ForgetAnswers();
    StartPitClock();
    modes.rewind(modes.context);
    while (modes.next(modes.context, number, info)) {
        Mode m = ModeOf(number, info, version);
        ModeVerdict v = {number,
                         m.width,
                         m.height,
                         m.pitch,
                         m.bpp,
                         m.model,
                         TEST_TRIED,
                         SET_OK,
                         WINDOW_NOT_TRIED,
                         SEEN_NOT_TRIED,
                         0,
                         0,
                         0,
                         0,
                         0,
                         0,
                         LFB_NOT_TRIED,
                         LFB_BY_MOVES,
                         0,
                         0,
                         0,
                         WINFUNC_NOT_TRIED,
                         0};
        v.outcome = SkipReason(m);
        if (v.outcome == TEST_TRIED) {
            uint16_t same = CopyOf(number, info);
            if (same != 0xFFFF) {
                v.outcome = TEST_SKIP_SAME;
                v.setDetail = same;
            }
        }
        if (v.outcome == TEST_TRIED && (escaped || (escaped = EscWaiting()))) v.outcome = TEST_SKIP_ESC;
        if (v.outcome == TEST_TRIED) {
            TestMode(m, v);
            escaped = v.seen == SEEN_ESC;
        }
        verdicts.put(verdicts.context, v);
    }
    StopPitClock();
    RestoreTextMode();
    return !escaped;
}
