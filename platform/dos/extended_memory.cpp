// pc::FarCallAt and pc::ExtendedRead/ExtendedWrite: a far call, and INT 15h AH=87h block moves.
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

namespace {

// The descriptor table of AH=87h: six 8-byte descriptors, the second and
// third of them the source and the destination (limit, base bits 0-23,
// access rights 93h, then base bits 24-31 in the last byte, as 386 BIOSes
// take them); the BIOS fills in the rest. DOSBox takes bits 24-31 from
// byte 6 instead, so they go there too: for a 386 that byte only makes
// the limit larger (4 KB units).
uint8_t descriptors[48];

void Describe(uint8_t* d, uint32_t base) {
    d[0] = d[1] = 0xFF;
    __builtin_memcpy(d + 2, &base, 3);
    d[5] = 0x93;
    d[6] = d[7] = static_cast<uint8_t>(base >> 24);
}

uint32_t Linear(const void* p) { return (uint32_t{OwnSegment()} << 4) + OffsetOf(p); }

uint8_t BlockMove(uint32_t from, uint32_t to, uint16_t len) {
    if (len == 0 || len % 2) return 0x01;
    __builtin_memset(descriptors, 0, sizeof descriptors);
    Describe(descriptors + 16, from);
    Describe(descriptors + 24, to);
    IntRegs r = {};
    r.ax = 0x8700;
    r.cx = len / 2;
    r.es = OwnSegment();
    r.si = OffsetOf(descriptors);
    IntCall(0x15, r);
    if (!(r.flags & FLAG_CARRY)) return 0;
    uint8_t ah = static_cast<uint8_t>(r.ax >> 8);
    return ah ? ah : 0xFF;
}

}  // namespace

namespace pc {

uint8_t ExtendedRead(uint32_t physical, void* dst, uint16_t len) { return BlockMove(physical, Linear(dst), len); }

uint8_t ExtendedWrite(uint32_t physical, const void* src, uint16_t len) {
    return BlockMove(Linear(src), physical, len);
}

bool FarCallAt(uint16_t seg, uint16_t off, Regs& r) { return FarCall(uint32_t{seg} << 16 | off, r); }

}  // namespace pc
