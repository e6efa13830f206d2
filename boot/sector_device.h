// The disk under the FAT12 code: byte ranges of 512-byte sectors, with a write-back cache behind it.
#pragma once
#include <stdint.h>

namespace disk {

constexpr uint16_t kSectorSize = 512;

// DOS error codes for what can go wrong below the file system.
constexpr uint16_t kErrorWriteProtected = 5;  // reported as "access denied"
constexpr uint16_t kErrorWriteFault = 29;
constexpr uint16_t kErrorReadFault = 30;

// Bytes offset..offset+len-1 of sector (offset + len <= 512). Results are 0 or a DOS error code.
uint16_t read(uint32_t sector, uint16_t offset, void* dst, uint16_t len);
// A write may stay in the cache until flush. fresh: the sector holds nothing worth keeping
// outside this range, so it is zero-filled instead of read first.
uint16_t write(uint32_t sector, uint16_t offset, const void* src, uint16_t len, bool fresh);
// Puts every cached write on the disk. A sector whose write failed is dropped from the cache,
// so that what is read afterwards is what the disk holds.
uint16_t flush();

}  // namespace disk
