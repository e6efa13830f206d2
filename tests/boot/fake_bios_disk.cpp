// bios_disk and the far-memory calls of the platform seam, on the host.
#include "tests/boot/fake_bios_disk.h"

#include <gtest/gtest.h>

#include <cstring>

#include "boot/bios_disk.h"
#include "boot/sector_device.h"
#include "platform/pc.h"

namespace {

uint8_t conventional[0xA0000];
fake_disk::Disk* attached;
uint16_t perTrack = 18;

uint8_t* at(uint16_t seg, uint16_t off, uint32_t len) {
    uint32_t linear = uint32_t(seg) * 16 + off;
    EXPECT_LE(linear + len, sizeof conventional) << "far access above 640 KB";
    return conventional + linear;
}

// The checks a real floppy controller makes the loader obey.
uint16_t transfer(bool write, uint32_t sector, uint8_t count, uint16_t seg) {
    EXPECT_GT(count, 0);
    EXPECT_EQ(sector / perTrack, (sector + count - 1) / perTrack) << "a transfer across a track";
    uint32_t start = uint32_t(seg) * 16, end = start + count * 512u - 1;
    EXPECT_EQ(start >> 16, end >> 16) << "a DMA buffer across a 64 KB boundary";
    fake_disk::Disk& d = *attached;
    EXPECT_LE((sector + count) * 512u, d.image.size());
    for (uint32_t s = sector; s < sector + count; ++s)
        if (d.badSectors.count(s)) return write ? disk::kErrorWriteFault : disk::kErrorReadFault;
    uint8_t* memory = at(seg, 0, count * 512u);
    uint8_t* sectors = d.image.data() + sector * 512u;
    if (write) {
        ++d.writes;
        if (d.writeProtected) return disk::kErrorWriteProtected;
        for (uint32_t k = 0; k < count; ++k) {
            if (d.sectorWritesLeft == 0) return disk::kErrorWriteFault;
            if (d.sectorWritesLeft > 0) --d.sectorWritesLeft;
            std::memcpy(sectors + k * 512u, memory + k * 512u, 512u);
            d.writtenSectors.insert(sector + k);
        }
    } else {
        ++d.reads;
        std::memcpy(memory, sectors, count * 512u);
    }
    return 0;
}

}  // namespace

namespace fake_disk {
void attach(Disk& disk) { attached = &disk; }
}  // namespace fake_disk

namespace bios_disk {
void setup(uint8_t, uint16_t sectorsPerTrack, uint16_t, uint32_t) { perTrack = sectorsPerTrack; }
uint16_t read(uint32_t sector, uint8_t count, uint16_t seg) { return transfer(false, sector, count, seg); }
uint16_t write(uint32_t sector, uint8_t count, uint16_t seg) { return transfer(true, sector, count, seg); }
}  // namespace bios_disk

namespace pc {
void farRead(uint16_t seg, uint16_t off, void* dst, uint16_t len) { std::memcpy(dst, at(seg, off, len), len); }
void farWrite(uint16_t seg, uint16_t off, const void* src, uint16_t len) { std::memcpy(at(seg, off, len), src, len); }
void farFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t len) { std::memset(at(seg, off, len), value, len); }
}  // namespace pc
