// pc::SpareSegment on the virtual PC: its first megabyte has nothing between 2000h and A000h.
#include "platform/pc.h"
#include "platform/vpc/machine.h"

namespace pc {

namespace {
constexpr uint16_t SPARE_START = 0x2000;
constexpr uint16_t SPARE_END = 0xA000;
}  // namespace

uint16_t SpareSegment(uint16_t paragraphs) {
    // The card report outside a run (pixmora --report) finds no memory yet.
    if (vpc::TheMachine().memory.Size() == 0) vpc::ResetMemory();
    return paragraphs <= SPARE_END - SPARE_START ? SPARE_START : 0;
}

}  // namespace pc
