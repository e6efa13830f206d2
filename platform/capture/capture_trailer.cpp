// The optional block after a capture's mode entries: the monitor's EDID and the mode test's verdicts.
#include "platform/capture/capture_trailer.h"

#include "platform/capture/capture_layout.h"

using capture::PutWord;
using capture::Word;

namespace {

constexpr char kTag[8] = {'V', 'B', 'E', 'T', 'A', 'I', 'L', 0};

void PutLong(uint8_t* at, uint32_t value) {
    PutWord(at, static_cast<uint16_t>(value));
    PutWord(at + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t Long(const uint8_t* at) { return Word(at) | uint32_t{Word(at + 2)} << 16; }

}  // namespace

void PutTrailerHead(const CaptureTrailer& trailer, uint8_t out[kTrailerHeadSize]) {
    PutWord(out, 0xFFFF);
    for (uint16_t i = 0; i < 8; ++i) out[2 + i] = static_cast<uint8_t>(kTag[i]);
    out[10] = trailer.flags;
    out[11] = trailer.edidState;
    PutWord(out + 12, trailer.count);
    for (uint16_t i = 0; i < kEdidSize; ++i) out[14 + i] = trailer.edid[i];
}

void PutVerdict(const ModeVerdict& v, uint8_t out[kVerdictSize]) {
    PutWord(out, v.mode);
    PutWord(out + 2, v.width);
    PutWord(out + 4, v.height);
    PutWord(out + 6, v.pitch);
    out[8] = v.bpp;
    out[9] = v.model;
    out[10] = v.outcome;
    out[11] = v.set;
    out[12] = v.window;
    out[13] = v.seen;
    PutWord(out + 14, v.setDetail);
    PutWord(out + 16, v.bank);
    PutLong(out + 18, v.setCounts);
    PutLong(out + 22, v.fillCounts);
    PutLong(out + 26, v.fillBytes);
    PutLong(out + 30, v.bankCounts);
}

bool ParseTrailer(const uint8_t* bytes, uint32_t len, CaptureTrailer& t) {
    if (len < kTrailerHeadSize || Word(bytes) != 0xFFFF) return false;
    for (uint16_t i = 0; i < 8; ++i)
        if (bytes[2 + i] != static_cast<uint8_t>(kTag[i])) return false;
    t.count = Word(bytes + 12);
    if (t.count > kMostVerdicts || len != kTrailerHeadSize + uint32_t{kVerdictSize} * t.count) return false;
    t.flags = bytes[10];
    t.edidState = bytes[11];
    t.edidAx = 0;
    if (t.edidState > EDID_READ) return false;
    for (uint16_t i = 0; i < kEdidSize; ++i) t.edid[i] = bytes[14 + i];
    for (uint16_t n = 0; n < t.count; ++n) {
        const uint8_t* at = bytes + kTrailerHeadSize + n * kVerdictSize;
        ModeVerdict& v = t.verdicts[n];
        v.mode = Word(at);
        v.width = Word(at + 2);
        v.height = Word(at + 4);
        v.pitch = Word(at + 6);
        v.bpp = at[8];
        v.model = at[9];
        v.outcome = at[10];
        v.set = at[11];
        v.window = at[12];
        v.seen = at[13];
        v.setDetail = Word(at + 14);
        v.bank = Word(at + 16);
        v.setCounts = Long(at + 18);
        v.fillCounts = Long(at + 22);
        v.fillBytes = Long(at + 26);
        v.bankCounts = Long(at + 30);
        if (v.outcome > TEST_SKIP_SAME || v.set > SET_OTHER_MODE || v.window > WINDOW_OK_WRITE_B ||
            v.seen > SEEN_NOT_TRIED)
            return false;
    }
    return true;
}
