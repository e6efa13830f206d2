// bios_disk and the far-memory calls of the platform seam, on the host.
#include "tests/boot/fake_bios_disk.h"

#include <gtest/gtest.h>

#include <cstring>

#include "boot/bios_disk.h"
#include "boot/sector_device.h"
#include "platform/pc.h"

namespace {

// Stands in for the BIOS disk calls and the far-memory calls with two byte arrays: the attached
// disk's image and 640 KB of conventional memory. Reads and writes both go through Transfer, which
// checks the request, applies the faults set in the Disk and copies whole sectors. The far calls
// use the same memory, so they see what a disk read put there. Attach must come before the first
// transfer.
uint8_t conventional[0xA0000];
// Borrowed, not owned: the Disk must outlive the transfers made on it.
fake_disk::Disk* attached;
uint16_t perTrack = 18;

uint8_t* At(uint16_t seg, uint16_t off, uint32_t len) {
    // Real-mode addressing: 1800h:9000h is 18000h + 9000h = 21000h.
    uint32_t linear = uint32_t(seg) * 16 + off;
    EXPECT_LE(linear + len, sizeof conventional) << "far access above 640 KB";
    return conventional + linear;
}

// The checks a real floppy controller makes the loader obey.
uint16_t Transfer(bool write, uint32_t sector, uint8_t count, uint16_t seg) {
    EXPECT_GT(count, 0);
    // With 18 sectors a track, 17 alone is fine, but two sectors from 17 on would end in the next
    // track.
    EXPECT_EQ(sector / perTrack, (sector + count - 1) / perTrack) << "a transfer across a track";
    // The end is the buffer's last byte, so one that stops exactly at a 64 KB boundary still
    // passes.
    uint32_t start = uint32_t(seg) * 16, end = start + count * 512u - 1;
    EXPECT_EQ(start >> 16, end >> 16) << "a DMA buffer across a 64 KB boundary";
    fake_disk::Disk& d = *attached;
    EXPECT_LE((sector + count) * 512u, d.image.size());
    for (uint32_t s = sector; s < sector + count; ++s)
        if (d.badSectors.count(s)) return write ? disk::ERROR_WRITE_FAULT : disk::ERROR_READ_FAULT;
    uint8_t* memory = At(seg, 0, count * 512u);
    uint8_t* sectors = d.image.data() + sector * 512u;
    if (write) {
        ++d.writes;
        if (d.writeProtected) return disk::ERROR_WRITE_PROTECTED;
        for (uint32_t k = 0; k < count; ++k) {
            // With 2 left and a count of 5, two sectors reach the image and the third fails. The
            // counter then stays at 0, so later writes fail at once.
            if (d.sectorWritesLeft == 0) return disk::ERROR_WRITE_FAULT;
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
void Attach(Disk& disk) { attached = &disk; }
}  // namespace fake_disk

namespace bios_disk {
void Setup(uint8_t, uint16_t sectorsPerTrack, uint16_t, uint32_t) { perTrack = sectorsPerTrack; }
uint16_t Read(uint32_t sector, uint8_t count, uint16_t seg) { return Transfer(false, sector, count, seg); }
uint16_t Write(uint32_t sector, uint8_t count, uint16_t seg) { return Transfer(true, sector, count, seg); }
}  // namespace bios_disk

namespace pc {
void FarRead(uint16_t seg, uint16_t off, void* dst, uint16_t len) { std::memcpy(dst, At(seg, off, len), len); }
void FarWrite(uint16_t seg, uint16_t off, const void* src, uint16_t len) { std::memcpy(At(seg, off, len), src, len); }
void FarFill(uint16_t seg, uint16_t off, uint8_t value, uint16_t len) { std::memset(At(seg, off, len), value, len); }
}  // namespace pc
