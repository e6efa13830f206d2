// The layout of the mounted disk, which mount sets and every other part of the FAT12 code reads.
#pragma once
#include <stdint.h>

#include "boot/fat12.h"
#include "boot/sector_device.h"

// Calls between the parts of the FAT12 code take their arguments in registers, as GCC passes
// them to a function only its own file calls: PXBOOT stays the size it had as one file.
#if defined(__i386__)
#define FAT12_INTERNAL __attribute__((regparm(3)))
#else
#define FAT12_INTERNAL
#endif

namespace fat {

// Written by mount alone; read through Volume().
class VolumeState {
    static Geometry mounted;
    friend uint16_t Mount(const uint8_t bootSector[512], Geometry& out);

public:
    static constexpr const Geometry& geometry = mounted;
};

inline const Geometry& Volume() { return VolumeState::geometry; }

inline uint32_t ClusterBytes() { return uint32_t(Volume().sectorsPerCluster) * disk::SECTOR_SIZE; }
FAT12_INTERNAL uint32_t FirstSectorOf(uint16_t cluster);
FAT12_INTERNAL bool IsCluster(uint16_t n);

}  // namespace fat
