// Open files: their table, reads and writes, the order in which data, FAT and entries reach the disk.
#pragma once
#include <stdint.h>

#include "boot/fat12_directory.h"

namespace fat {

// Closes every file without writing anything.
FAT12_INTERNAL void ForgetOpenFiles();
FAT12_INTERNAL bool IsOpen(const Slot& slot);
// A free place in the table, or -1.
FAT12_INTERNAL int FreeFile();
// Opens the file of a found entry in a free place.
FAT12_INTERNAL uint16_t Install(const Found& found, bool readable, bool writable, uint16_t& file);

// Brings the disk up to every open file: first their data, then the FAT, then their
// directory entries. Returns the FAT's error; a file's own error is kept in it.
FAT12_INTERNAL uint16_t Sync();

}  // namespace fat
