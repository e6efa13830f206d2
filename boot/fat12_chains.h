// The FAT in memory: its chains, walks over them bounded by the cluster count, allocation, the
// clusters kept from it.
#pragma once
#include <stdint.h>

#include "boot/fat12_volume.h"

namespace fat {

constexpr uint16_t END_OF_CHAIN = 0xFFF;

// Forgets the allocator's place and the clusters kept from it, then reads the first
// readable FAT copy, with no sector changed.
FAT12_INTERNAL uint16_t LoadFat();
// The changed FAT sectors into the first copy, flushed, then into the next: a failure
// leaves the later copies as they were.
FAT12_INTERNAL uint16_t WriteFat();

FAT12_INTERNAL uint16_t EntryOf(uint16_t cluster);
// An entry at an offset of 511 mod 512 straddles two FAT sectors: both get written.
FAT12_INTERNAL void SetEntry(uint16_t cluster, uint16_t value);

// Stops at a cluster another chain may still hold.
FAT12_INTERNAL void FreeChain(uint16_t cluster);
// A free cluster marked as the end of a chain, or 0 when the disk is full.
FAT12_INTERNAL uint16_t AllocateCluster();

// Counts a chain's clusters from first up to its end mark or its most-th cluster. False when
// it meets a cluster twice (a loop) or a link that is neither a cluster nor an end mark
// (free, bad or outside the disk) before then; bounded by most and the cluster count.
FAT12_INTERNAL bool WalkChain(uint16_t first, uint16_t most, uint16_t& count);
// Whether a file's chain covers its size: as many clusters as the size needs, each once,
// all on the disk.
FAT12_INTERNAL bool CoversSize(uint16_t first, uint32_t size);

// Every cluster that a chain from the root reaches, through directories down to 8 levels,
// stays its file's: one the FAT calls free, or that two chains share, is never handed out.
FAT12_INTERNAL void KeepClustersInUse();

}  // namespace fat
