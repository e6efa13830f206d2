// The boot drive through INT 13h: sector runs by CHS from the BPB's geometry (by LBA on a hard disk
// with the extensions), retried after a reset.
#include "boot/bios_disk.h"

#include "boot/sector_device.h"
#include "boot/tlb_flush.h"
#include "platform/dos/bios_call.h"

namespace {

uint8_t bootDrive;
uint16_t perTrack = 18, headCount = 2;
uint32_t hidden;
bool byLba;

// The disk address packet of the INT 13h extensions (functions 42h and 43h).
struct AddressPacket {
    uint8_t size, reserved;
    uint16_t count, offset, segment;
    uint32_t lba, lbaHigh;
};
static_assert(sizeof(AddressPacket) == 16, "the BIOS reads 16 bytes");
AddressPacket packet;

// A floppy drive often fails the first access after the motor started or the
// disk changed: three tries, with a reset of the controller between them.
constexpr int TRIES = 3;
constexpr uint8_t STATUS_WRITE_PROTECTED = 0x03;

void DiskCall(IntRegs& r) {
    FlushTlb();
    IntCall(0x13, r);
}

uint16_t Transfer(uint8_t function, uint32_t sector, uint8_t count, uint16_t seg) {
    uint32_t lba = sector + hidden;
    uint16_t cylinder = static_cast<uint16_t>(lba / perTrack / headCount);
    uint8_t head = static_cast<uint8_t>(lba / perTrack % headCount);
    uint8_t first = static_cast<uint8_t>(lba % perTrack + 1);
    for (int attempt = 0; attempt < TRIES; ++attempt) {
        IntRegs r = {};
        if (byLba) {
            packet = AddressPacket{sizeof packet, 0, count, 0, seg, lba, 0};
            r.ax = static_cast<uint16_t>((function + 0x40) << 8);
            r.si = OffsetOf(&packet);
            r.dx = bootDrive;
        } else {
            r.ax = static_cast<uint16_t>(function << 8 | count);
            r.cx = static_cast<uint16_t>((cylinder & 0xFF) << 8 | (cylinder >> 2 & 0xC0) | first);
            r.dx = static_cast<uint16_t>(head << 8 | bootDrive);
            r.es = seg;
        }
        DiskCall(r);
        if (!(r.flags & FLAG_CARRY)) return 0;
        if ((r.ax >> 8) == STATUS_WRITE_PROTECTED) return disk::ERROR_WRITE_PROTECTED;
        IntRegs reset = {};
        reset.dx = bootDrive;
        DiskCall(reset);
    }
    return function == 0x03 ? disk::ERROR_WRITE_FAULT : disk::ERROR_READ_FAULT;
}

}  // namespace

namespace bios_disk {

// A hard disk (a stick the BIOS shows as one) goes by LBA where the BIOS has
// the extensions, as the boot sector does: its CHS geometry need not be the BPB's.
void Setup(uint8_t drive, uint16_t sectorsPerTrack, uint16_t heads, uint32_t hiddenSectors) {
    bootDrive = drive;
    perTrack = sectorsPerTrack;
    headCount = heads;
    hidden = hiddenSectors;
    byLba = false;
    SetupTlbFlush();
    if (drive < 0x80) return;
    IntRegs r = {};
    r.ax = 0x4100;
    r.bx = 0x55AA;
    r.dx = drive;
    DiskCall(r);
    byLba = !(r.flags & FLAG_CARRY) && r.bx == 0xAA55 && (r.cx & 1);
}

uint16_t Read(uint32_t sector, uint8_t count, uint16_t seg) { return Transfer(0x02, sector, count, seg); }
uint16_t Write(uint32_t sector, uint8_t count, uint16_t seg) { return Transfer(0x03, sector, count, seg); }

}  // namespace bios_disk
