// The FAT in memory: its chains, walks over them bounded by the cluster count, allocation, the
// clusters kept from it.
#include "boot/fat12_chains.h"

#include "boot/fat12_directory.h"
#include "platform/little_endian.h"

namespace fat {

namespace {

constexpr uint16_t kFirstEndMark = 0xFF8;  // FF8h-FFFh end a chain
constexpr uint16_t kMaxDirectoryDepth = 8;  // deeper directories are marked in use, not walked

// One bit per cluster number.
using ClusterMap = uint8_t[(0xFF8 + 7) / 8];

uint8_t fatTable[kMaxFatSectors * disk::kSectorSize];
uint16_t fatDirty;  // one bit per FAT sector
uint16_t allocationHint;
// Clusters that files found at mount hold although the FAT calls them free, and clusters that
// two chains share: never handed out, and a chain being freed stops at them.
ClusterMap keptFromAllocation;
ClusterMap walked;  // scratch for one chain walk at a time

bool marked(const ClusterMap& map, uint16_t c) { return map[c / 8] & (1u << (c % 8)); }
void mark(ClusterMap& map, uint16_t c) { map[c / 8] = static_cast<uint8_t>(map[c / 8] | 1u << (c % 8)); }
void clearMap(ClusterMap& map) {
    for (uint8_t& b : map) b = 0;
}

}  // namespace

uint16_t entryOf(uint16_t cluster) {
    uint16_t at = static_cast<uint16_t>(cluster + cluster / 2);
    uint16_t pair = ReadLe16(fatTable + at);
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
}

void setEntry(uint16_t cluster, uint16_t value) {
    uint16_t at = static_cast<uint16_t>(cluster + cluster / 2);
    if (cluster & 1) {
        fatTable[at] = static_cast<uint8_t>((fatTable[at] & 0x0F) | (value << 4));
        fatTable[at + 1] = static_cast<uint8_t>(value >> 4);
    } else {
        fatTable[at] = static_cast<uint8_t>(value);
        fatTable[at + 1] = static_cast<uint8_t>((fatTable[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
    }
    fatDirty = static_cast<uint16_t>(fatDirty | 1u << (at / disk::kSectorSize) | 1u << ((at + 1) / disk::kSectorSize));
}

uint16_t loadFat() {
    const Geometry& g = volume();
    allocationHint = 0;
    clearMap(keptFromAllocation);
    uint16_t error = 0;
    for (uint16_t copy = 0; copy < g.fatCount; ++copy) {
        error = 0;
        for (uint16_t s = 0; s < g.sectorsPerFat && !error; ++s) {
            uint32_t sector = g.reservedSectors + uint32_t(copy) * g.sectorsPerFat + s;
            error = disk::read(sector, 0, fatTable + s * disk::kSectorSize, disk::kSectorSize);
        }
        if (!error) break;
    }
    fatDirty = 0;
    return error;
}

uint16_t writeFat() {
    const Geometry& g = volume();
    if (!fatDirty) return 0;
    for (uint16_t copy = 0; copy < g.fatCount; ++copy) {
        for (uint16_t s = 0; s < g.sectorsPerFat; ++s) {
            if (!(fatDirty & 1u << s)) continue;
            uint32_t sector = g.reservedSectors + uint32_t(copy) * g.sectorsPerFat + s;
            disk::write(sector, 0, fatTable + s * disk::kSectorSize, disk::kSectorSize, false, disk::kFileSystem);
        }
        if (uint16_t error = disk::flush(disk::kFileSystem)) return error;
    }
    fatDirty = 0;
    return 0;
}

void freeChain(uint16_t cluster) {
    for (uint16_t steps = 0;
         isCluster(cluster) && !marked(keptFromAllocation, cluster) && steps <= volume().clusterCount; ++steps) {
        uint16_t next = entryOf(cluster);
        setEntry(cluster, 0);
        cluster = next;
    }
}

uint16_t allocateCluster() {
    const Geometry& g = volume();
    for (uint16_t i = 0; i < g.clusterCount; ++i) {
        uint16_t c = static_cast<uint16_t>(2 + (allocationHint + i) % g.clusterCount);
        if (entryOf(c) == 0 && !marked(keptFromAllocation, c)) {
            setEntry(c, kEndOfChain);
            allocationHint = static_cast<uint16_t>(c - 1);
            return c;
        }
    }
    return 0;
}

bool walkChain(uint16_t first, uint16_t most, uint16_t& count) {
    clearMap(walked);
    count = 0;
    for (uint16_t c = first; count < most;) {
        if (!isCluster(c) || marked(walked, c)) return false;
        mark(walked, c);
        ++count;
        uint16_t next = entryOf(c);
        if (next >= kFirstEndMark) return true;
        c = next;
    }
    return true;
}

bool coversSize(uint16_t first, uint32_t size) {
    uint32_t need = size / clusterBytes() + (size % clusterBytes() != 0);
    if (need == 0) return true;
    uint16_t count;
    return need <= volume().clusterCount && walkChain(first, static_cast<uint16_t>(need), count) && count == need;
}

namespace {

// Notes a chain's clusters as reached (in walked) up to its end, a cluster reached before or a
// link off the disk; returns how many it newly reached. A cluster reached twice (a cross-link
// or a loop) and one the FAT does not show in use are kept from the allocator.
uint16_t reach(uint16_t first) {
    uint16_t count = 0;
    for (uint16_t c = first; isCluster(c) && count < volume().clusterCount; ++count) {
        if (marked(walked, c)) {
            mark(keptFromAllocation, c);
            break;
        }
        mark(walked, c);
        uint16_t next = entryOf(c);
        if (next < kFirstEndMark && !isCluster(next)) mark(keptFromAllocation, c);
        c = next;
    }
    return count;
}

// Every chain that dir's entries lead to, directories depth-first down to kMaxDirectoryDepth.
// A directory reached before is not walked again; an unreadable sector ends its walk.
void reachFrom(uint16_t dir, uint16_t clusters, uint16_t depth) {
    uint32_t n = dir == kRootDirectory ? volume().rootEntries : uint32_t(clusters) * entriesPerCluster();
    uint16_t entries = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
    Slot slot;
    for (uint16_t index = 0; index < entries && slotOf(dir, index, slot); ++index) {
        DirEntry e;
        if (readEntry(slot, e) || e.name[0] == 0) return;
        if (e.name[0] == kDeleted || e.name[0] == '.' || e.attributes == kAttrLongName ||
            (e.attributes & kAttrVolume))
            continue;
        uint16_t reached = reach(e.cluster);
        if ((e.attributes & kAttrDirectory) && reached && depth < kMaxDirectoryDepth)
            reachFrom(e.cluster, reached, static_cast<uint16_t>(depth + 1));
    }
}

}  // namespace

void keepClustersInUse() {
    clearMap(walked);
    reachFrom(kRootDirectory, 0, 0);
}

uint32_t freeBytes() {
    uint32_t free = 0;
    for (uint16_t c = 2; c < volume().clusterCount + 2; ++c)
        if (entryOf(c) == 0 && !marked(keptFromAllocation, c)) ++free;
    return free * clusterBytes();
}

}  // namespace fat
