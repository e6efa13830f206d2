// Memory above the first megabyte: the linear frame buffer, reached by INT 15h AH=87h and a flat segment.
#include <algorithm>
#include <cstring>

#include "platform/pc.h"
#include "platform/vpc/machine.h"

namespace vpc {

namespace {

// Where video memory byte 0 lies in the physical address space now, or
// false when no frame buffer answers (none set, or a broken one).
bool FrameBufferAt(uint64_t& base) {
    const Machine& m = TheMachine();
    if (m.lfbBase == 0 || m.card.faults.lfb == CardFaults::Lfb::BROKEN) return false;
    // A shifted buffer lies 64 KB below where PhysBasePtr says.
    base = m.card.faults.lfb == CardFaults::Lfb::SHIFTED ? uint64_t{m.lfbBase} - 0x10000 : m.lfbBase;
    return true;
}

// Physical memory at..at+len in pieces: real(address, done, n) for the first
// megabyte as real mode sees it, buffer(video bytes, done, n) for the frame
// buffer, and buffer(nullptr, done, n) where nothing answers (reads FFh,
// writes are lost).
template <typename Real, typename Buffer>
void WalkPhysical(uint32_t at, uint32_t len, Real real, Buffer buffer) {
    const Machine& m = TheMachine();
    uint64_t base = 0;
    bool answers = FrameBufferAt(base);
    for (uint32_t done = 0; done < len;) {
        uint64_t address = uint64_t{at} + done;
        uint32_t n = len - done;
        if (address < REAL_MEMORY_SIZE) {
            n = static_cast<uint32_t>(std::min<uint64_t>({n, REAL_MEMORY_SIZE - address, 0xFFF0}));
            real(static_cast<uint32_t>(address), done, n);
        } else if (answers && address >= base && address < base + m.video.size()) {
            n = static_cast<uint32_t>(std::min<uint64_t>(n, base + m.video.size() - address));
            buffer(m.video.data() + (address - base), done, n);
        } else {
            uint64_t next = answers && address < base ? base : address + n;
            n = static_cast<uint32_t>(std::min<uint64_t>(n, next - address));
            buffer(nullptr, done, n);
        }
        done += n;
    }
}

// Frame buffer writes reach video memory the window may never have covered:
// the next mode set must clear them too.
void NoteWritten(const uint8_t* video, uint32_t n) {
    Machine& m = TheMachine();
    m.videoWritten = std::max(m.videoWritten, static_cast<uint32_t>(video - m.video.data()) + n);
}

uint16_t SegmentOf(uint32_t address) { return static_cast<uint16_t>(address >> 4); }
uint16_t OffsetOf(uint32_t address) { return static_cast<uint16_t>(address & 15); }

// The BIOS's answer to a move it cannot make: no words, or an odd byte count.
constexpr uint8_t BAD_MOVE = 0x01;

}  // namespace

}  // namespace vpc

namespace pc {

uint8_t ExtendedRead(uint32_t physical, void* dst, uint16_t len) {
    if (len == 0 || len % 2) return vpc::BAD_MOVE;
    auto* out = static_cast<uint8_t*>(dst);
    vpc::WalkPhysical(
        physical, len,
        [&](uint32_t at, uint32_t done, uint32_t n) {
            FarRead(vpc::SegmentOf(at), vpc::OffsetOf(at), out + done, static_cast<uint16_t>(n));
        },
        [&](const uint8_t* video, uint32_t done, uint32_t n) {
            if (video) std::memcpy(out + done, video, n);
            else std::memset(out + done, 0xFF, n);
        });
    return 0;
}

uint8_t ExtendedWrite(uint32_t physical, const void* src, uint16_t len) {
    if (len == 0 || len % 2) return vpc::BAD_MOVE;
    const auto* in = static_cast<const uint8_t*>(src);
    vpc::WalkPhysical(
        physical, len,
        [&](uint32_t at, uint32_t done, uint32_t n) {
            FarWrite(vpc::SegmentOf(at), vpc::OffsetOf(at), in + done, static_cast<uint16_t>(n));
        },
        [&](uint8_t* video, uint32_t done, uint32_t n) {
            if (!video) return;
            std::memcpy(video, in + done, n);
            vpc::NoteWritten(video, n);
        });
    return 0;
}

// The virtual PC runs in real mode: its flat segment is always there.
bool FlatOpen() { return true; }

void FillFlat(uint32_t physical, uint8_t value, uint32_t len) {
    vpc::WalkPhysical(
        physical, len,
        [&](uint32_t at, uint32_t, uint32_t n) {
            FarFill(vpc::SegmentOf(at), vpc::OffsetOf(at), value, static_cast<uint16_t>(n));
        },
        [&](uint8_t* video, uint32_t, uint32_t n) {
            if (!video) return;
            std::memset(video, value, n);
            vpc::NoteWritten(video, n);
        });
}

void FlatClose() {}

}  // namespace pc
