// pc::spareSegment on the virtual PC: its first megabyte has nothing between 2000h and A000h.
#include "platform/vpc/machine.h"
#include "platform/pc.h"

namespace pc {

namespace {
constexpr uint16_t kSpareStart = 0x2000;
constexpr uint16_t kSpareEnd = 0xA000;
}  // namespace

uint16_t spareSegment(uint16_t paragraphs) {
    // The card report outside a run (pixmora --report) finds no memory yet.
    if (vpc::machine().memory.size() == 0) vpc::resetMemory();
    return paragraphs <= kSpareEnd - kSpareStart ? kSpareStart : 0;
}

}  // namespace pc
