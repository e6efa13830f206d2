// The optional block after a capture's mode entries: the monitor's EDID and the mode test's verdicts.
#include "platform/capture/capture_trailer.h"

#include "platform/capture/capture_layout.h"

namespace {

// Turns a capture's trailing block into bytes and back, field by field at fixed offsets, so struct
// padding never reaches the file. Writing takes one call for the head and one for each verdict,
// while reading takes the whole block at once and checks tag, length and enum ranges. The offsets
// in PutVerdict and ParseTrailer must stay in step.
constexpr char TAG[8] = {'V', 'B', 'E', 'T', 'A', 'I', 'L', 0};

}  // namespace

void PutTrailerHead(const CaptureTrailer& trailer, uint8_t out[TRAILER_HEAD_SIZE]) {
    WriteLe16(out, 0xFFFF);
    for (uint16_t i = 0; i < 8; ++i) out[2 + i] = static_cast<uint8_t>(TAG[i]);
    // Set whatever flags the caller passed, because the reader picks its 53-byte stride from this
    // bit.
    out[10] = static_cast<uint8_t>(trailer.flags | TRAILER_CHECKED);
    out[11] = trailer.edidState;
    WriteLe16(out + 12, trailer.count);
    for (uint16_t i = 0; i < EDID_SIZE; ++i) out[14 + i] = trailer.edid[i];
}

void PutVerdict(const ModeVerdict& v, uint8_t out[VERDICT_SIZE]) {
    WriteLe16(out, v.mode);
    WriteLe16(out + 2, v.width);
    WriteLe16(out + 4, v.height);
    WriteLe16(out + 6, v.pitch);
    out[8] = v.bpp;
    out[9] = v.model;
    out[10] = v.outcome;
    out[11] = v.set;
    out[12] = v.window;
    out[13] = v.seen;
    WriteLe16(out + 14, v.setDetail);
    WriteLe16(out + 16, v.bank);
    WriteLe32(out + 18, v.setCounts);
    WriteLe32(out + 22, v.fillCounts);
    WriteLe32(out + 26, v.fillBytes);
    WriteLe32(out + 30, v.bankCounts);
    out[34] = v.lfb;
    out[35] = v.lfbAccess;
    WriteLe32(out + 36, v.lfbDetail);
    WriteLe32(out + 40, v.lfbCounts);
    WriteLe32(out + 44, v.lfbBytes);
    out[48] = v.winfunc;
    WriteLe32(out + 49, v.winfuncCounts);
}

bool ParseTrailer(const uint8_t* bytes, uint32_t len, CaptureTrailer& t) {
    // The length test comes first, so the head's bytes are read only when they are there.
    if (len < TRAILER_HEAD_SIZE || ReadLe16(bytes) != 0xFFFF) return false;
    for (uint16_t i = 0; i < 8; ++i)
        if (bytes[2 + i] != static_cast<uint8_t>(TAG[i])) return false;
    uint16_t stored = ReadLe16(bytes + 12);
    uint16_t size = bytes[10] & TRAILER_CHECKED ? VERDICT_SIZE : WINDOW_VERDICT_SIZE;
    // Three checked verdicts need exactly 142 + 3 * 53 = 301 bytes; one byte more or less is
    // refused.
    if (stored > MOST_STORED_VERDICTS || len != TRAILER_HEAD_SIZE + uint32_t{size} * stored) return false;
    // With 160 stored, the first 120 are kept and the cut flag is added; the other 40 are not
    // looked at.
    t.count = stored < MOST_VERDICTS ? stored : MOST_VERDICTS;
    t.flags = bytes[10];
    if (stored > t.count) t.flags |= TRAILER_VERDICTS_CUT;
    t.edidState = bytes[11];
    t.edidAx = 0;
    if (t.edidState > EDID_READ) return false;
    for (uint16_t i = 0; i < EDID_SIZE; ++i) t.edid[i] = bytes[14 + i];
    for (uint16_t n = 0; n < t.count; ++n) {
        const uint8_t* at = bytes + TRAILER_HEAD_SIZE + n * size;
        ModeVerdict& v = t.verdicts[n];
        v.mode = ReadLe16(at);
        v.width = ReadLe16(at + 2);
        v.height = ReadLe16(at + 4);
        v.pitch = ReadLe16(at + 6);
        v.bpp = at[8];
        v.model = at[9];
        v.outcome = at[10];
        v.set = at[11];
        v.window = at[12];
        v.seen = at[13];
        v.setDetail = ReadLe16(at + 14);
        v.bank = ReadLe16(at + 16);
        v.setCounts = ReadLe32(at + 18);
        v.fillCounts = ReadLe32(at + 22);
        v.fillBytes = ReadLe32(at + 26);
        v.bankCounts = ReadLe32(at + 30);
        // The shorter layout ends after bankCounts, so offset 34 there would be the next verdict's
        // first byte or past the block. The later fields get not-tried values and zeros instead.
        bool checked = size == VERDICT_SIZE;
        v.lfb = checked ? at[34] : uint8_t{LFB_NOT_TRIED};
        v.lfbAccess = checked ? at[35] : uint8_t{LFB_BY_MOVES};
        v.lfbDetail = checked ? ReadLe32(at + 36) : 0;
        v.lfbCounts = checked ? ReadLe32(at + 40) : 0;
        v.lfbBytes = checked ? ReadLe32(at + 44) : 0;
        v.winfunc = checked ? at[48] : uint8_t{WINFUNC_NOT_TRIED};
        v.winfuncCounts = checked ? ReadLe32(at + 49) : 0;
        // Each limit is its enum's highest value. Failing here leaves t partly filled, so its
        // contents count only after true.
        if (v.outcome > TEST_SKIP_FIXED_WINDOW || v.set > SET_OTHER_MODE || v.window > WINDOW_OK_FIXED ||
            v.seen > SEEN_NOT_TRIED || v.lfb > LFB_NOT_TRIED || v.lfbAccess > LFB_BY_MOVES ||
            v.winfunc > WINFUNC_NOT_TRIED)
            return false;
    }
    return true;
}
