// Directories on the FAT12 disk: their entries, where each lies, the paths that lead to them.
#pragma once
#include <stdint.h>

#include "boot/fat12_volume.h"

namespace fat {

struct DirEntry {
    uint8_t name[11];
    uint8_t attributes;
    uint8_t reserved[10];
    uint16_t time, date, cluster;
    uint32_t size;
};
static_assert(sizeof(DirEntry) == 32, "an on-disk directory entry");
static_assert(__builtin_offsetof(DirEntry, time) == 22 && __builtin_offsetof(DirEntry, size) == 28,
              "the DOS layout of a directory entry");

constexpr uint16_t ENTRIES_PER_SECTOR = disk::SECTOR_SIZE / sizeof(DirEntry);
constexpr uint8_t ATTR_LONG_NAME = 0x0F;
constexpr uint8_t DELETED = 0xE5;
constexpr uint16_t ROOT_DIRECTORY = 0;

struct Slot {
    uint32_t sector;
    uint16_t offset;
};

// What a path leads to: the directory that holds (or would hold) its last name.
struct Found {
    uint16_t dir;
    uint8_t name[11];
    bool exists;
    uint16_t index;  // of the entry when it exists
    Slot slot;
    DirEntry entry;
    bool hasFree;
    uint16_t freeIndex;  // a deleted or never used entry, when hasFree
};

// A cluster that a subdirectory grew by: linked in the FAT in memory only.
struct Growth {
    uint16_t last, added;  // added is 0 when the directory did not grow
};

inline uint16_t EntriesPerCluster() { return static_cast<uint16_t>(ENTRIES_PER_SECTOR * Volume().sectorsPerCluster); }

// Where entry index of a directory lies; false past the end of its chain.
FAT12_INTERNAL bool SlotOf(uint16_t dir, uint16_t index, Slot& slot);
FAT12_INTERNAL uint16_t ReadEntry(const Slot& slot, DirEntry& e);
// Directory sectors reach the disk at once.
FAT12_INTERNAL uint16_t WriteEntry(const Slot& slot, const DirEntry& e);

FAT12_INTERNAL uint16_t Resolve(const char* path, Found& f);

FAT12_INTERNAL void UndoGrowth(const Growth& grown);
// A free entry of f.dir: one found by the walk, else a new zeroed cluster for a
// subdirectory (the root has a fixed size). The caller writes the FAT after the entry.
FAT12_INTERNAL uint16_t FreeSlot(Found& f, uint16_t& index, Slot& slot, Growth& grown);
// Marks an entry deleted, with the long-name entries that precede it, and puts them on the disk.
FAT12_INTERNAL uint16_t DeleteEntry(uint16_t dir, uint16_t index, bool keepEntry);

}  // namespace fat
