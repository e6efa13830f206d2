// pc::Int10: the video BIOS and VBE; ES:DI (ES:BX) blocks bounded by the caller's length.
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace {

// The most a BIOS call writes at ES:DI (VBE function 00h; 01h writes 256).
constexpr uint16_t BIOS_BLOCK_MAX = 512;
// A block shorter than that is answered here and copied over; for a full-sized
// one this keeps the caller's bytes, to put back when the call did not answer.
uint8_t spare[BIOS_BLOCK_MAX];

constexpr uint16_t VBE_ANSWERED = 0x004F;

}  // namespace

namespace pc {

// A full-sized block is passed on itself, so that far pointers the BIOS sets
// into it (the VBE mode list, the VBE 2.0 strings) point at the caller's copy.
void Int10(Regs& r, void* block, uint16_t blockLen) {
    bool shortBlock = blockLen < BIOS_BLOCK_MAX;
    uint16_t kept = shortBlock ? blockLen : BIOS_BLOCK_MAX;
    if (block != nullptr) {
        // Only the caller's bytes go in (they also carry input, such as "VBE2"); past them
        // nothing of the spare is ever handed back, so it is not cleared.
        __builtin_memcpy(spare, block, kept);
        r.es = OwnSegment();
        // 4F04h takes its state buffer at ES:BX, every other call at ES:DI.
        uint16_t& at = r.ax == 0x4F04 ? r.bx : r.di;
        at = OffsetOf(shortBlock ? spare : block);
    }
    IntCall(0x10, r);
    bool answered = r.ax == VBE_ANSWERED;
    if (block != nullptr && shortBlock && answered) __builtin_memcpy(block, spare, kept);
    if (block != nullptr && !shortBlock && !answered) __builtin_memcpy(block, spare, kept);
}

}  // namespace pc
