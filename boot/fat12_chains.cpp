// The FAT in memory: its chains, walks over them bounded by the cluster count, allocation, the
// clusters kept from it.
#include "boot/fat12_chains.h"

#include "boot/fat12_directory.h"
#include "platform/little_endian.h"

namespace fat {

namespace {

constexpr uint16_t FIRST_END_MARK = 0xFF8;   // FF8h-FFFh end a chain
constexpr uint16_t MAX_DIRECTORY_DEPTH = 8;  // deeper directories are marked in use, not walked

// One bit per cluster number.
using ClusterMap = uint8_t[(0xFF8 + 7) / 8];

uint8_t fatTable[MAX_FAT_SECTORS * disk::SECTOR_SIZE];
uint16_t fatDirty;  // one bit per FAT sector
uint16_t allocationHint;
// Clusters that files found at mount hold although the FAT calls them free, and clusters that
// two chains share: never handed out, and a chain being freed stops at them.
ClusterMap keptFromAllocation;
ClusterMap walked;  // scratch for one chain walk at a time

bool Marked(const ClusterMap& map, uint16_t c) { return map[c / 8] & (1u << (c % 8)); }
void Mark(ClusterMap& map, uint16_t c) { map[c / 8] = static_cast<uint8_t>(map[c / 8] | 1u << (c % 8)); }
void ClearMap(ClusterMap& map) {
    for (uint8_t& b : map) b = 0;
}

}  // namespace

uint16_t EntryOf(uint16_t cluster) {
    uint16_t at = static_cast<uint16_t>(cluster + cluster / 2);
    uint16_t pair = ReadLe16(fatTable + at);
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
}

void SetEntry(uint16_t cluster, uint16_t value) {
    uint16_t at = static_cast<uint16_t>(cluster + cluster / 2);
    if (cluster & 1) {
        fatTable[at] = static_cast<uint8_t>((fatTable[at] & 0x0F) | (value << 4));
        fatTable[at + 1] = static_cast<uint8_t>(value >> 4);
    } else {
        fatTable[at] = static_cast<uint8_t>(value);
        fatTable[at + 1] = static_cast<uint8_t>((fatTable[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
    }
    fatDirty = static_cast<uint16_t>(fatDirty | 1u << (at / disk::SECTOR_SIZE) | 1u << ((at + 1) / disk::SECTOR_SIZE));
}

uint16_t LoadFat() {
    const Geometry& g = Volume();
    allocationHint = 0;
    ClearMap(keptFromAllocation);
    uint16_t error = 0;
    for (uint16_t copy = 0; copy < g.fatCount; ++copy) {
        error = 0;
        for (uint16_t s = 0; s < g.sectorsPerFat && !error; ++s) {
            uint32_t sector = g.reservedSectors + uint32_t(copy) * g.sectorsPerFat + s;
            error = disk::Read(sector, 0, fatTable + s * disk::SECTOR_SIZE, disk::SECTOR_SIZE);
        }
        if (!error) break;
    }
    fatDirty = 0;
    return error;
}

uint16_t WriteFat() {
    const Geometry& g = Volume();
    if (!fatDirty) return 0;
    for (uint16_t copy = 0; copy < g.fatCount; ++copy) {
        for (uint16_t s = 0; s < g.sectorsPerFat; ++s) {
            if (!(fatDirty & 1u << s)) continue;
            uint32_t sector = g.reservedSectors + uint32_t(copy) * g.sectorsPerFat + s;
            disk::Write(sector, 0, fatTable + s * disk::SECTOR_SIZE, disk::SECTOR_SIZE, false, disk::FILE_SYSTEM);
        }
        if (uint16_t error = disk::Flush(disk::FILE_SYSTEM)) return error;
    }
    fatDirty = 0;
    return 0;
}

void FreeChain(uint16_t cluster) {
    for (uint16_t steps = 0;
         IsCluster(cluster) && !Marked(keptFromAllocation, cluster) && steps <= Volume().clusterCount; ++steps) {
        uint16_t next = EntryOf(cluster);
        SetEntry(cluster, 0);
        cluster = next;
    }
}

uint16_t AllocateCluster() {
    const Geometry& g = Volume();
    for (uint16_t i = 0; i < g.clusterCount; ++i) {
        uint16_t c = static_cast<uint16_t>(2 + (allocationHint + i) % g.clusterCount);
        if (EntryOf(c) == 0 && !Marked(keptFromAllocation, c)) {
            SetEntry(c, END_OF_CHAIN);
            allocationHint = static_cast<uint16_t>(c - 1);
            return c;
        }
    }
    return 0;
}

bool WalkChain(uint16_t first, uint16_t most, uint16_t& count) {
    ClearMap(walked);
    count = 0;
    for (uint16_t c = first; count < most;) {
        if (!IsCluster(c) || Marked(walked, c)) return false;
        Mark(walked, c);
        ++count;
        uint16_t next = EntryOf(c);
        if (next >= FIRST_END_MARK) return true;
        c = next;
    }
    return true;
}

bool CoversSize(uint16_t first, uint32_t size) {
    uint32_t need = size / ClusterBytes() + (size % ClusterBytes() != 0);
    if (need == 0) return true;
    uint16_t count;
    return need <= Volume().clusterCount && WalkChain(first, static_cast<uint16_t>(need), count) && count == need;
}

namespace {

// Notes a chain's clusters as reached (in walked) up to its end, a cluster reached before or a
// link off the disk; returns how many it newly reached. A cluster reached twice (a cross-link
// or a loop) and one the FAT does not show in use are kept from the allocator.
uint16_t Reach(uint16_t first) {
    uint16_t count = 0;
    for (uint16_t c = first; IsCluster(c) && count < Volume().clusterCount; ++count) {
        if (Marked(walked, c)) {
            Mark(keptFromAllocation, c);
            break;
        }
        Mark(walked, c);
        uint16_t next = EntryOf(c);
        if (next < FIRST_END_MARK && !IsCluster(next)) Mark(keptFromAllocation, c);
        c = next;
    }
    return count;
}

// Every chain that dir's entries lead to, directories depth-first down to MAX_DIRECTORY_DEPTH.
// A directory reached before is not walked again; an unreadable sector ends its walk.
void ReachFrom(uint16_t dir, uint16_t clusters, uint16_t depth) {
    uint32_t n = dir == ROOT_DIRECTORY ? Volume().rootEntries : uint32_t(clusters) * EntriesPerCluster();
    uint16_t entries = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
    Slot slot;
    for (uint16_t index = 0; index < entries && SlotOf(dir, index, slot); ++index) {
        DirEntry e;
        if (ReadEntry(slot, e) || e.name[0] == 0) return;
        if (e.name[0] == DELETED || e.name[0] == '.' || e.attributes == ATTR_LONG_NAME || (e.attributes & ATTR_VOLUME))
            continue;
        uint16_t reached = Reach(e.cluster);
        if ((e.attributes & ATTR_DIRECTORY) && reached && depth < MAX_DIRECTORY_DEPTH)
            ReachFrom(e.cluster, reached, static_cast<uint16_t>(depth + 1));
    }
}

}  // namespace

void KeepClustersInUse() {
    ClearMap(walked);
    ReachFrom(ROOT_DIRECTORY, 0, 0);
}

uint32_t FreeBytes() {
    uint32_t free = 0;
    for (uint16_t c = 2; c < Volume().clusterCount + 2; ++c)
        if (EntryOf(c) == 0 && !Marked(keptFromAllocation, c)) ++free;
    return free * ClusterBytes();
}

}  // namespace fat
