// FAT12 files on the boot disk: the file services the loader's DOS calls are built on.
#pragma once
#include <stdint.h>

namespace fat {

// DOS error codes the calls return (0: done).
enum : uint16_t {
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kNotFat12 = 11,  // "invalid format": mount refuses the boot sector
    kInvalidAccess = 12,
};

constexpr uint16_t kMaxOpenFiles = 8;
constexpr uint16_t kMaxFatSectors = 12;  // a FAT12 of 4084 clusters needs 12

enum : uint8_t { kAttrReadOnly = 0x01, kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20 };

// The BPB fields the loader and the FAT code use, from bytes 0Bh-1Dh of the boot sector.
struct Geometry {
    uint16_t sectorsPerCluster, reservedSectors, fatCount, rootEntries, sectorsPerFat;
    uint16_t sectorsPerTrack, heads;
    uint32_t totalSectors, hiddenSectors;
    uint32_t rootStart, dataStart;
    uint16_t clusterCount;
};

// Checks the BPB of a FAT12 disk and derives its layout (0 or kNotFat12).
uint16_t readBpb(const uint8_t bootSector[512], Geometry& geometry);
// readBpb, then the first readable FAT copy; forgets all open files.
uint16_t mount(const uint8_t bootSector[512], Geometry& geometry);

// path: zero-terminated, backslash-separated (slashes too), from the root; names match
// whatever their case. file receives a number below kMaxOpenFiles.
uint16_t open(const char* path, uint8_t access, uint16_t& file);  // access 0 read, 1 write, 2 both
uint16_t create(const char* path, uint8_t attributes, uint16_t& file);  // an existing file is cut to 0
uint16_t read(uint16_t file, void* dst, uint16_t len, uint16_t& done);
// Writes at the file position; done < len with result 0 means the disk is full.
// len 0 sets the end of the file at the position and frees the clusters beyond.
uint16_t write(uint16_t file, const void* src, uint16_t len, uint16_t& done);
uint16_t close(uint16_t file);  // updates the directory entry; everything reaches the disk
// Any failed disk access returns every file to what the disk holds; files open
// for writing take no more writes.
uint16_t remove(const char* path);
uint16_t rename(const char* from, const char* to);

// The size of a file, or false when it does not exist.
bool fileSize(const char* path, uint32_t& size);
uint32_t freeBytes();

// The time stamp of written files: DOS date in the high word, DOS time in the low word.
uint32_t Timestamp();

}  // namespace fat
