// The disk under the FAT12 code: byte ranges of 512-byte sectors, with a write-back cache behind it.
#pragma once
#include <stdint.h>

namespace disk {

constexpr uint16_t SECTOR_SIZE = 512;

// DOS error codes for what can go wrong below the file system.
constexpr uint16_t ERROR_WRITE_PROTECTED = 5;  // reported as "access denied"
constexpr uint16_t ERROR_WRITE_FAULT = 29;
constexpr uint16_t ERROR_READ_FAULT = 30;

// Who a cached write is for: the file system's own sectors (FAT, directories) or one open file.
constexpr uint8_t MAX_OWNERS = 9;
constexpr uint8_t FILE_SYSTEM = 0;  // files are 1 to MAX_OWNERS - 1

// Bytes offset..offset+len-1 of sector (offset + len <= 512). Results are 0 or a DOS error code,
// of this access only: a write of someone else's sectors that it forces out is their failure.
uint16_t Read(uint32_t sector, uint16_t offset, void* dst, uint16_t len);
// A write may stay in the cache until its owner's flush. fresh: the sector holds nothing worth
// keeping outside this range, so it is zero-filled instead of read first.
uint16_t Write(uint32_t sector, uint16_t offset, const void* src, uint16_t len, bool fresh, uint8_t owner);
// Puts the owner's cached writes on the disk. Returns the first error of any of its writes
// since its last flush, also of those the cache made to free room, and forgets it. A sector
// whose write failed is dropped from the cache, so that what is read afterwards is what the
// disk holds.
uint16_t Flush(uint8_t owner);

}  // namespace disk
