// Directories on the FAT12 disk: their entries, where each lies, the paths that lead to them.
#include "boot/fat12_directory.h"

#include "boot/fat12_chains.h"

namespace fat {

namespace {

constexpr uint8_t kDeletedStandIn = 0x05;  // a name starting with E5h is stored with 05h

// How many entries a directory holds; kFileDamaged when its chain loops or leaves the disk.
uint16_t directoryLength(uint16_t dir, uint16_t& entries) {
    if (dir == kRootDirectory) {
        entries = volume().rootEntries;
        return 0;
    }
    uint16_t clusters;
    if (!walkChain(dir, volume().clusterCount, clusters)) return kFileDamaged;
    uint32_t n = uint32_t(clusters) * entriesPerCluster();
    entries = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
    return 0;
}

bool sameName(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 11; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Walks dir for name; also notes the first free entry.
uint16_t findIn(uint16_t dir, Found& f) {
    f.exists = false;
    f.hasFree = false;
    uint16_t entries;
    if (uint16_t error = directoryLength(dir, entries)) return error;
    Slot slot;
    for (uint16_t index = 0; index < entries && slotOf(dir, index, slot); ++index) {
        DirEntry e;
        if (uint16_t error = readEntry(slot, e)) return error;
        if (e.name[0] == 0 || e.name[0] == kDeleted) {
            if (!f.hasFree) {
                f.hasFree = true;
                f.freeIndex = index;
            }
            if (e.name[0] == 0) return 0;  // nothing is used after it
            continue;
        }
        if (e.attributes == kAttrLongName || (e.attributes & kAttrVolume)) continue;
        if (sameName(e.name, f.name)) {
            f.exists = true;
            f.index = index;
            f.slot = slot;
            f.entry = e;
            return 0;
        }
    }
    return 0;
}

bool separator(char c) { return c == '\\' || c == '/'; }

// One path component as the 11 bytes of a directory entry, in upper case.
// Like DOS, a name longer than 8 (an extension longer than 3) is cut.
bool shortName(const char*& p, uint8_t out[11]) {
    for (int i = 0; i < 11; ++i) out[i] = ' ';
    if (p[0] == '.' && (p[1] == 0 || separator(p[1]) || (p[1] == '.' && (p[2] == 0 || separator(p[2]))))) {
        out[0] = '.';
        if (p[1] == '.') out[1] = '.';
        p += out[1] == '.' ? 2 : 1;
        return true;
    }
    int length = 0, at = 0, limit = 8;
    bool extension = false;
    for (; *p && !separator(*p); ++p) {
        uint8_t c = static_cast<uint8_t>(*p);
        if (c == '.') {
            if (extension || length == 0) return false;
            extension = true;
            at = 8;
            limit = 11;
            continue;
        }
        if (c < 0x20) return false;
        for (const char* bad = "\"*+,:;<=>?[]|"; *bad; ++bad)
            if (c == static_cast<uint8_t>(*bad)) return false;
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        if (at < limit) out[at++] = c;
        ++length;
    }
    if (length == 0) return false;
    if (out[0] == kDeleted) out[0] = kDeletedStandIn;
    return true;
}

}  // namespace

bool slotOf(uint16_t dir, uint16_t index, Slot& slot) {
    uint16_t inSector = static_cast<uint16_t>((index % kEntriesPerSector) * sizeof(DirEntry));
    if (dir == kRootDirectory) {
        if (index >= volume().rootEntries) return false;
        slot = {volume().rootStart + index / kEntriesPerSector, inSector};
        return true;
    }
    uint16_t perCluster = entriesPerCluster();
    uint16_t cluster = dir;
    for (uint16_t k = index / perCluster; k > 0; --k) {
        cluster = entryOf(cluster);
        if (!isCluster(cluster)) return false;
    }
    if (!isCluster(cluster)) return false;
    slot = {firstSectorOf(cluster) + (index % perCluster) / kEntriesPerSector, inSector};
    return true;
}

uint16_t readEntry(const Slot& slot, DirEntry& e) { return disk::read(slot.sector, slot.offset, &e, sizeof e); }
uint16_t writeEntry(const Slot& slot, const DirEntry& e) {
    if (uint16_t error = disk::write(slot.sector, slot.offset, &e, sizeof e, false, disk::kFileSystem)) return error;
    return disk::flush(disk::kFileSystem);
}

uint16_t resolve(const char* path, Found& f) {
    const char* p = path;
    if (p[0] && p[1] == ':') p += 2;  // the boot disk is every drive
    if (separator(*p)) ++p;
    uint16_t dir = kRootDirectory;
    for (;;) {
        if (!shortName(p, f.name)) return kPathNotFound;
        bool last = *p == 0;
        if (!last) ++p;
        if (f.name[0] == '.' && f.name[1] == ' ') {
            if (last) return kPathNotFound;
            continue;
        }
        f.dir = dir;
        if (uint16_t error = findIn(dir, f)) return error;
        if (last) return 0;
        if (!f.exists || !(f.entry.attributes & kAttrDirectory)) return kPathNotFound;
        // ".." of a directory in the root holds cluster 0.
        if (f.entry.cluster != kRootDirectory && !isCluster(f.entry.cluster)) return kFileDamaged;
        dir = f.entry.cluster;
    }
}

void undoGrowth(const Growth& grown) {
    if (!grown.added) return;
    setEntry(grown.last, kEndOfChain);
    setEntry(grown.added, 0);
}

uint16_t freeSlot(Found& f, uint16_t& index, Slot& slot, Growth& grown) {
    grown = {0, 0};
    if (f.hasFree) {
        index = f.freeIndex;
        slotOf(f.dir, index, slot);
        return 0;
    }
    if (f.dir == kRootDirectory) return kAccessDenied;
    uint16_t last = f.dir, count = 1;
    for (; isCluster(entryOf(last)) && count <= volume().clusterCount; ++count) last = entryOf(last);
    if (uint32_t(count) * entriesPerCluster() > 0xFFFF) return kAccessDenied;
    uint16_t added = allocateCluster();
    if (added == 0) return kAccessDenied;
    setEntry(last, added);
    grown = {last, added};
    static const uint8_t kZeros[sizeof(DirEntry)] = {};
    for (uint16_t s = 0; s < volume().sectorsPerCluster; ++s) {
        if (uint16_t error = disk::write(firstSectorOf(added) + s, 0, kZeros, sizeof kZeros, true, disk::kFileSystem)) {
            undoGrowth(grown);
            return error;
        }
    }
    index = static_cast<uint16_t>(count * entriesPerCluster());
    slot = {firstSectorOf(added), 0};
    return 0;
}

uint16_t deleteEntry(uint16_t dir, uint16_t index, bool keepEntry) {
    static const uint8_t kMark = kDeleted;
    Slot slot;
    DirEntry e;
    if (!keepEntry) {
        slotOf(dir, index, slot);
        if (uint16_t error = disk::write(slot.sector, slot.offset, &kMark, 1, false, disk::kFileSystem)) return error;
    }
    while (index-- > 0 && slotOf(dir, index, slot)) {
        if (uint16_t error = readEntry(slot, e)) return error;
        if (e.attributes != kAttrLongName || e.name[0] == kDeleted || e.name[0] == 0) break;
        if (uint16_t error = disk::write(slot.sector, slot.offset, &kMark, 1, false, disk::kFileSystem)) return error;
    }
    return disk::flush(disk::kFileSystem);
}

}  // namespace fat
