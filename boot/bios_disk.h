// The boot drive through INT 13h: sector runs by CHS from the BPB's geometry (by LBA on a hard disk
// with the extensions), retried after a reset.
#pragma once
#include <stdint.h>

namespace bios_disk {

void Setup(uint8_t drive, uint16_t sectorsPerTrack, uint16_t heads, uint32_t hiddenSectors);

// count sectors from sector on, all on one track, into or out of seg:0. The
// buffer must not cross a 64 KB boundary (the floppy DMA cannot). Results
// are 0 or a DOS error code (sector_device.h).
uint16_t Read(uint32_t sector, uint8_t count, uint16_t seg);
uint16_t Write(uint32_t sector, uint8_t count, uint16_t seg);

}  // namespace bios_disk
