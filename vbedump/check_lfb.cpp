// The linear frame buffer check: patterns through PhysBasePtr, read back there and through the banked window.
//
// The frame buffer lies above the first megabyte: INT 15h AH=87h reaches it
// for the checks everywhere (a V86 memory manager answers it too), the flat
// segment for the write speed where the CPU runs in real mode.
#include "vbedump/check_lfb.h"

#include "kit/pit_clock.h"
#include "platform/capture/capture_layout.h"
#include "platform/pc.h"

using namespace capture;

namespace mode_test {

namespace {

constexpr uint16_t LINEAR_BIT = 0x4000;       // 4F02h: the linear frame buffer
constexpr uint16_t KEEP_MEMORY_BIT = 0x8000;  // 4F02h: memory not cleared
constexpr uint16_t PROBE_LEN = 16;
constexpr uint16_t MOST_PROBES = 4;
constexpr uint16_t MOVE_CHUNK = 512;
// The timed fill covers at most the page's first megabyte: enough for a
// steady figure, while whole pages of the largest modes would double the
// test's time on a slow emulator.
constexpr uint32_t MOST_TIMED = 0x100000;

struct Probes {
    uint32_t at[MOST_PROBES];
    uint16_t count;
};

void Add(Probes& p, uint32_t at, uint32_t page) {
    if (at + PROBE_LEN > page) return;
    for (uint16_t i = 0; i < p.count; ++i)
        if (at < p.at[i] + PROBE_LEN && p.at[i] < at + PROBE_LEN) return;
    p.at[p.count++] = at;
}

// The page's first, middle and last 16 bytes, and 16 across the end of
// the first row: a wrong base or pitch moves at least one of them.
Probes ProbesOf(uint32_t page, uint16_t pitch) {
    Probes p = {{0, 0, 0, 0}, 0};
    Add(p, 0, page);
    Add(p, page / 2 & ~uint32_t{1}, page);
    Add(p, page - PROBE_LEN, page);
    if (pitch >= PROBE_LEN / 2) Add(p, pitch - PROBE_LEN / 2, page);
    return p;
}

void PatternOf(uint16_t probe, uint8_t salt, uint8_t bytes[PROBE_LEN]) {
    for (uint16_t i = 0; i < PROBE_LEN; ++i) bytes[i] = static_cast<uint8_t>(0x3C ^ salt ^ (probe * 29 + i * 7));
}

// The first byte where bytes differ from probe's pattern, or PROBE_LEN.
uint16_t FirstDifference(uint16_t probe, uint8_t salt, const uint8_t bytes[PROBE_LEN]) {
    uint8_t expected[PROBE_LEN];
    PatternOf(probe, salt, expected);
    uint16_t i = 0;
    while (i < PROBE_LEN && bytes[i] == expected[i]) ++i;
    return i;
}

bool SetWith(const Mode& m, uint16_t bits, ModeVerdict& v) {
    pc::Regs r = {};
    r.ax = 0x4F02;
    r.bx = static_cast<uint16_t>((m.number & 0x3FFF) | bits);
    pc::Int10(r, nullptr, 0);
    if (r.ax == ANSWERED) {
        r = {};
        r.ax = 0x4F03;
        pc::Int10(r, nullptr, 0);
        if (r.ax == ANSWERED && (r.bx & 0x3FFF) == (m.number & 0x3FFF)) return true;
    }
    v.lfb = LFB_SET_REFUSED;
    v.lfbDetail = r.ax == ANSWERED ? r.bx : r.ax;
    return false;
}

bool Failed(uint8_t ah, ModeVerdict& v) {
    if (ah == 0) return false;
    v.lfb = LFB_MOVE_FAILED;
    v.lfbDetail = ah;
    return true;
}

// Zeros over the page (its first MOST_TIMED bytes), timed: flat stores
// where they can be made, else block moves.
bool TimeFill(uint32_t base, uint32_t page, ModeVerdict& v) {
    if (page > MOST_TIMED) page = MOST_TIMED;
    uint32_t start = PitNow();
    if (pc::FlatOpen()) {
        pc::FillFlat(base, 0, page);
        pc::FlatClose();
        v.lfbAccess = LFB_BY_FLAT_SEGMENT;
    } else {
        uint8_t zeros[MOVE_CHUNK] = {};
        for (uint32_t at = 0; at < page; at += MOVE_CHUNK) {
            uint16_t n = page - at < MOVE_CHUNK ? static_cast<uint16_t>(page - at) : MOVE_CHUNK;
            if (Failed(pc::ExtendedWrite(base + at, zeros, n), v)) return false;
        }
        v.lfbAccess = LFB_BY_MOVES;
    }
    v.lfbCounts = PitNow() - start;
    v.lfbBytes = page;
    return true;
}

// Compares what the frame buffer holds at each probe with its pattern.
bool ReadBack(const Mode& m, const Probes& p, uint8_t salt, uint8_t verdict, ModeVerdict& v) {
    uint8_t bytes[PROBE_LEN];
    for (uint16_t i = 0; i < p.count; ++i) {
        if (Failed(pc::ExtendedRead(m.physBase + p.at[i], bytes, PROBE_LEN), v)) return false;
        uint16_t n = FirstDifference(i, salt, bytes);
        if (n == PROBE_LEN) continue;
        v.lfb = verdict;
        v.lfbDetail = p.at[i] + n;
        return false;
    }
    return true;
}

// The banked window against the frame buffer: what one wrote, the other
// reads, with the mode set again the other way and memory kept.
bool CrossCheck(const Mode& m, Banks& b, const Probes& p, ModeVerdict& v) {
    if (!SetWith(m, KEEP_MEMORY_BIT, v)) return false;
    b.known[0] = b.known[1] = false;
    uint8_t bytes[PROBE_LEN];
    for (uint16_t i = 0; i < p.count; ++i) {
        if (p.at[i] + PROBE_LEN > b.span) continue;
        if (!Move(b, false, p.at[i], bytes, PROBE_LEN)) return true;  // the window check said so already
        uint16_t n = FirstDifference(i, 0, bytes);
        if (n != PROBE_LEN) {
            v.lfb = LFB_WINDOW_DISAGREES;
            v.lfbDetail = p.at[i] + n;
            return false;
        }
        PatternOf(i, 0xFF, bytes);
        if (!Move(b, true, p.at[i], bytes, PROBE_LEN)) return true;
    }
    if (!SetWith(m, LINEAR_BIT | KEEP_MEMORY_BIT, v)) return false;
    for (uint16_t i = 0; i < p.count; ++i) {
        if (p.at[i] + PROBE_LEN > b.span) continue;
        if (Failed(pc::ExtendedRead(m.physBase + p.at[i], bytes, PROBE_LEN), v)) return false;
        uint16_t n = FirstDifference(i, 0xFF, bytes);
        if (n == PROBE_LEN) continue;
        v.lfb = LFB_WINDOW_DISAGREES;
        v.lfbDetail = p.at[i] + n;
        return false;
    }
    return true;
}

}  // namespace

void CheckLfb(const Mode& m, Banks& b, bool windowWorks, ModeVerdict& v) {
    bool packed = m.model == MODEL_PACKED || m.model == MODEL_DIRECT;
    if (!(m.attributes & LINEAR_BUFFER) || m.physBase == 0 || !packed) {
        v.lfb = LFB_NONE;
        return;
    }
    if (m.number < 0x100) {
        v.lfb = LFB_VGA_NUMBER;
        return;
    }
    uint32_t page = uint32_t{m.linPitch} * m.height;
    if (!SetWith(m, LINEAR_BIT, v) || !TimeFill(m.physBase, page, v)) return;
    Probes p = ProbesOf(page, m.linPitch);
    uint8_t bytes[PROBE_LEN];
    for (uint16_t i = 0; i < p.count; ++i) {
        PatternOf(i, 0, bytes);
        if (Failed(pc::ExtendedWrite(m.physBase + p.at[i], bytes, PROBE_LEN), v)) return;
    }
    if (!ReadBack(m, p, 0, LFB_READBACK_DIFFERS, v)) return;
    if (windowWorks && !CrossCheck(m, b, p, v)) return;
    v.lfb = LFB_OK;
}

}  // namespace mode_test
