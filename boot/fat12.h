// FAT12 files on the boot disk: the file services the loader's DOS calls are built on.
#pragma once
#include <stdint.h>

namespace fat {

// DOS error codes the calls return (0: done).
enum : uint16_t {
    FILE_NOT_FOUND = 2,
    PATH_NOT_FOUND = 3,
    TOO_MANY_OPEN_FILES = 4,
    ACCESS_DENIED = 5,
    INVALID_HANDLE = 6,
    NOT_FAT12 = 11,  // "invalid format": mount refuses the boot sector
    INVALID_ACCESS = 12,
    // "invalid data": a chain that loops, leaves the disk, or has fewer clusters than the
    // size needs; a directory whose chain does. The programs call it "Datei beschaedigt".
    FILE_DAMAGED = 13,
};

constexpr uint16_t MAX_OPEN_FILES = 8;
constexpr uint16_t MAX_FAT_SECTORS = 12;  // a FAT12 of 4084 clusters needs 12

enum : uint8_t { ATTR_READ_ONLY = 0x01, ATTR_VOLUME = 0x08, ATTR_DIRECTORY = 0x10, ATTR_ARCHIVE = 0x20 };

// The BPB fields the loader and the FAT code use, from bytes 0Bh-1Dh of the boot sector.
struct Geometry {
    uint16_t sectorsPerCluster, reservedSectors, fatCount, rootEntries, sectorsPerFat;
    uint16_t sectorsPerTrack, heads;
    uint32_t totalSectors, hiddenSectors;
    uint32_t rootStart, dataStart;
    uint16_t clusterCount;
};

// Checks the BPB of a FAT12 disk and derives its layout (0 or NOT_FAT12).
uint16_t ReadBpb(const uint8_t bootSector[512], Geometry& geometry);
// ReadBpb, then the first readable FAT copy; forgets all open files. Every cluster that a
// chain from the root reaches (through directories down to 8 levels) stays its file's: one
// the FAT calls free, or that two chains share, is never handed out.
uint16_t Mount(const uint8_t bootSector[512], Geometry& geometry);

// path: zero-terminated, backslash-separated (slashes too), from the root; names match
// whatever their case. file receives a number below MAX_OPEN_FILES. A file whose chain does
// not cover its size is FILE_DAMAGED.
uint16_t Open(const char* path, uint8_t access, uint16_t& file);        // access 0 read, 1 write, 2 both
uint16_t Create(const char* path, uint8_t attributes, uint16_t& file);  // an existing file is cut to 0
uint16_t Read(uint16_t file, void* dst, uint16_t len, uint16_t& done);
// Writes at the file position; done < len with result 0 means the disk is full.
// len 0 sets the end of the file at the position and frees the clusters beyond.
uint16_t Write(uint16_t file, const void* src, uint16_t len, uint16_t& done);
// Puts every open file's data, the FAT and their directory entries on the disk; returns the
// first disk error that cost this file data (29 write fault, 5 write-protected), also one an
// earlier call met.
uint16_t Close(uint16_t file);
// A file whose data fails to reach the disk goes back to what its directory entry holds and
// takes no more writes (its writes return the error); the other open files go on. The disk
// passes a file system check after every call, and after any failure within one shows at
// worst clusters that no file's size reaches.
uint16_t Remove(const char* path);
uint16_t Rename(const char* from, const char* to);

// The size of a file, or false when it does not exist.
bool FileSize(const char* path, uint32_t& size);
uint32_t FreeBytes();

// The time stamp of written files: DOS date in the high word, DOS time in the low word.
uint32_t Timestamp();

}  // namespace fat
