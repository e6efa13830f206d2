// Mounting a FAT12 disk: the layout from its BPB, its FAT in memory, the clusters its files hold.
#include "boot/fat12_volume.h"

#include "boot/fat12_chains.h"
#include "boot/fat12_open_files.h"
#include "platform/little_endian.h"

namespace fat {

// Checks a disk's boot sector, turns it into the layout kept here and brings the FAT into memory.
// Mount runs the steps in order: ReadBpb fills mounted, then LoadFat and KeepClustersInUse follow.
// FirstSectorOf and IsCluster read mounted through Volume(), so their answers count only after a
// mount.
Geometry VolumeState::mounted;

// Cluster numbers start at 2, so cluster must be at least 2: with dataStart 33 and one sector per
// cluster, cluster 5 is sector 36.
uint32_t FirstSectorOf(uint16_t cluster) {
    return Volume().dataStart + uint32_t(cluster - 2) * Volume().sectorsPerCluster;
}
bool IsCluster(uint16_t n) { return n >= 2 && n <= Volume().clusterCount + 1; }

uint16_t ReadBpb(const uint8_t b[512], Geometry& g) {
    g = Geometry{};
    uint16_t bytesPerSector = ReadLe16(b + 0x0B);
    g.sectorsPerCluster = b[0x0D];
    g.reservedSectors = ReadLe16(b + 0x0E);
    g.fatCount = b[0x10];
    g.rootEntries = ReadLe16(b + 0x11);
    g.totalSectors = ReadLe16(b + 0x13) ? ReadLe16(b + 0x13) : ReadLe32(b + 0x20);
    g.sectorsPerFat = ReadLe16(b + 0x16);
    g.sectorsPerTrack = ReadLe16(b + 0x18);
    g.heads = ReadLe16(b + 0x1A);
    g.hiddenSectors = ReadLe32(b + 0x1C);
    uint16_t spc = g.sectorsPerCluster;
    if (bytesPerSector != disk::SECTOR_SIZE || spc == 0 || (spc & (spc - 1)) || spc > 64 || g.reservedSectors == 0 ||
        g.fatCount < 1 || g.fatCount > 2 || g.rootEntries == 0 || g.rootEntries % ENTRIES_PER_SECTOR ||
        g.sectorsPerFat == 0 || g.sectorsPerFat > MAX_FAT_SECTORS || g.sectorsPerTrack == 0 || g.sectorsPerTrack > 63 ||
        g.heads == 0 || g.heads > 255)
        return NOT_FAT12;
    // A 2880-sector disk with 1 reserved sector, two 9-sector FATs and 224 root entries gets
    // rootStart 19, dataStart 33 and 2847 clusters.
    g.rootStart = g.reservedSectors + uint32_t(g.fatCount) * g.sectorsPerFat;
    g.dataStart = g.rootStart + g.rootEntries / ENTRIES_PER_SECTOR;
    if (g.totalSectors <= g.dataStart) return NOT_FAT12;
    uint32_t clusters = (g.totalSectors - g.dataStart) / spc;
    // A FAT12 entry takes one and a half bytes, so 2847 clusters need 4274 of the 4608 bytes in 9
    // sectors.
    if (clusters == 0 || clusters > 4084 || (clusters + 2) * 3 / 2 + 1 > uint32_t(g.sectorsPerFat) * disk::SECTOR_SIZE)
        return NOT_FAT12;
    g.clusterCount = static_cast<uint16_t>(clusters);
    return 0;
}

uint16_t Mount(const uint8_t bootSector[512], Geometry& out) {
    ForgetOpenFiles();
    if (uint16_t error = ReadBpb(bootSector, VolumeState::mounted)) return error;
    out = VolumeState::mounted;
    if (uint16_t error = LoadFat()) return error;
    KeepClustersInUse();
    return 0;
}

}  // namespace fat
