// The glyph row routines' place and their one-time set-up.
#include "platform/dos/glyph_row_code.h"
#include "platform/dos/own_segment.h"
#include "platform/pc.h"

namespace pc {
namespace glyph_rows {

uint16_t routineEntry[2];
bool prepared;

namespace {

// The PSP's word at 2 is the segment after the memory DOS gave the program.
bool RoutineSegmentGranted(uint16_t segment) {
    uint16_t top = 0;
    farRead(OwnSegment(), 2, &top, sizeof top);
    return top >= segment && top - segment >= kGlyphRowCodeBytes / 16;
}

}  // namespace

void Prepare() {
    prepared = true;
    uint16_t segment = static_cast<uint16_t>(OwnSegment() + 0x1000);
    if (OwnSegment() >= 0xF000 || !RoutineSegmentGranted(segment)) return;
    for (uint16_t b = 0; b < 256; ++b) {
        uint8_t routine[kGlyphRowStride];
        MakeGlyphRowRoutine(static_cast<uint8_t>(b), routine);
        farWrite(segment, static_cast<uint16_t>(b * kGlyphRowStride), routine, sizeof routine);
    }
    routineEntry[1] = segment;
}

}  // namespace glyph_rows
}  // namespace pc
