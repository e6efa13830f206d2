// Directories on the FAT12 disk: their entries, where each lies, the paths that lead to them.
#include "boot/fat12_directory.h"

#include "boot/fat12_chains.h"

namespace fat {

namespace {

constexpr uint8_t DELETED_STAND_IN = 0x05;  // a name starting with E5h is stored with 05h

// How many entries a directory holds; FILE_DAMAGED when its chain loops or leaves the disk.
uint16_t DirectoryLength(uint16_t dir, uint16_t& entries) {
    if (dir == ROOT_DIRECTORY) {
        entries = Volume().rootEntries;
        return 0;
    }
    uint16_t clusters;
    if (!WalkChain(dir, Volume().clusterCount, clusters)) return FILE_DAMAGED;
    uint32_t n = uint32_t(clusters) * EntriesPerCluster();
    // Entry indexes are 16 bits wide, so the count is capped: with 128 entries per cluster, a
    // chain of 512 clusters would give 65536, which the cast would turn into 0.
    entries = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
    return 0;
}

bool SameName(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 11; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Walks dir for name; also notes the first free entry.
uint16_t FindIn(uint16_t dir, Found& f) {
    // index, slot and entry are set only on a match, so they mean nothing while exists is false.
    // Running out of entries without a match still returns 0; callers must look at exists.
    f.exists = false;
    f.hasFree = false;
    uint16_t entries;
    if (uint16_t error = DirectoryLength(dir, entries)) return error;
    Slot slot;
    for (uint16_t index = 0; index < entries && SlotOf(dir, index, slot); ++index) {
        DirEntry e;
        if (uint16_t error = ReadEntry(slot, e)) return error;
        if (e.name[0] == 0 || e.name[0] == DELETED) {
            if (!f.hasFree) {
                f.hasFree = true;
                f.freeIndex = index;
            }
            if (e.name[0] == 0) return 0;  // nothing is used after it
            continue;
        }
        // A volume label can hold the same 11 bytes as a file name, so it must be passed over
        // before the names are compared.
        if (e.attributes == ATTR_LONG_NAME || (e.attributes & ATTR_VOLUME)) continue;
        if (SameName(e.name, f.name)) {
            f.exists = true;
            f.index = index;
            f.slot = slot;
            f.entry = e;
            return 0;
        }
    }
    return 0;
}

bool Separator(char c) { return c == '\\' || c == '/'; }

// One path component as the 11 bytes of a directory entry, in upper case.
// Like DOS, a name longer than 8 (an extension longer than 3) is cut.
bool ShortName(const char*& p, uint8_t out[11]) {
    // Blanks pad both parts: "readme.txt" becomes "README  TXT". On success p is left on the
    // separator or the final zero, which Resolve relies on.
    for (int i = 0; i < 11; ++i) out[i] = ' ';
    // Dots count as a directory reference only when they are the whole component; a name such as
    // ".x" goes on to the loop, which refuses a leading dot.
    if (p[0] == '.' && (p[1] == 0 || Separator(p[1]) || (p[1] == '.' && (p[2] == 0 || Separator(p[2]))))) {
        out[0] = '.';
        if (p[1] == '.') out[1] = '.';
        p += out[1] == '.' ? 2 : 1;
        return true;
    }
    int length = 0, at = 0, limit = 8;
    bool extension = false;
    for (; *p && !Separator(*p); ++p) {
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
        // Characters beyond the limit are dropped but have still passed the checks above:
        // "longfilename.text" gives "LONGFILETEX".
        if (at < limit) out[at++] = c;
        ++length;
    }
    if (length == 0) return false;
    // Stored unchanged, this first byte would make the entry look deleted. Searches use the
    // converted name too, so they match what is on the disk.
    if (out[0] == DELETED) out[0] = DELETED_STAND_IN;
    return true;
}

}  // namespace

bool SlotOf(uint16_t dir, uint16_t index, Slot& slot) {
    // Clusters are whole sectors, so this offset holds for the root and subdirectories alike:
    // index 19 is entry 3 of its sector, offset 96.
    uint16_t inSector = static_cast<uint16_t>((index % ENTRIES_PER_SECTOR) * sizeof(DirEntry));
    if (dir == ROOT_DIRECTORY) {
        if (index >= Volume().rootEntries) return false;
        slot = {Volume().rootStart + index / ENTRIES_PER_SECTOR, inSector};
        return true;
    }
    uint16_t perCluster = EntriesPerCluster();
    uint16_t cluster = dir;
    // Follows one link per full cluster before the entry. With 32 entries per cluster, index 70
    // takes two links and leaves entry 6. The index bounds the walk even if the chain loops.
    for (uint16_t k = index / perCluster; k > 0; --k) {
        cluster = EntryOf(cluster);
        if (!IsCluster(cluster)) return false;
    }
    // Checks dir itself when the index lies in the first cluster and the loop did not run.
    if (!IsCluster(cluster)) return false;
    slot = {FirstSectorOf(cluster) + (index % perCluster) / ENTRIES_PER_SECTOR, inSector};
    return true;
}

uint16_t ReadEntry(const Slot& slot, DirEntry& e) { return disk::Read(slot.sector, slot.offset, &e, sizeof e); }
uint16_t WriteEntry(const Slot& slot, const DirEntry& e) {
    if (uint16_t error = disk::Write(slot.sector, slot.offset, &e, sizeof e, false, disk::FILE_SYSTEM)) return error;
    return disk::Flush(disk::FILE_SYSTEM);
}

// Each round looks up one component and descends into it. A missing last name returns 0 with
// exists false and dir set, so that an entry can be made there; a missing directory on the way is
// PATH_NOT_FOUND. An empty component, as in a doubled or trailing separator, is refused by
// ShortName.
uint16_t Resolve(const char* path, Found& f) {
    const char* p = path;
    if (p[0] && p[1] == ':') p += 2;  // the boot disk is every drive
    if (Separator(*p)) ++p;
    uint16_t dir = ROOT_DIRECTORY;
    for (;;) {
        if (!ShortName(p, f.name)) return PATH_NOT_FOUND;
        bool last = *p == 0;
        if (!last) ++p;
        // "." stays in the same directory without a search, which also works in the root, where no
        // such entry exists. ".." is looked up like any other name.
        if (f.name[0] == '.' && f.name[1] == ' ') {
            if (last) return PATH_NOT_FOUND;
            continue;
        }
        f.dir = dir;
        if (uint16_t error = FindIn(dir, f)) return error;
        if (last) return 0;
        if (!f.exists || !(f.entry.attributes & ATTR_DIRECTORY)) return PATH_NOT_FOUND;
        // ".." of a directory in the root holds cluster 0.
        if (f.entry.cluster != ROOT_DIRECTORY && !IsCluster(f.entry.cluster)) return FILE_DAMAGED;
        dir = f.entry.cluster;
    }
}

void UndoGrowth(const Growth& grown) {
    if (!grown.added) return;
    SetEntry(grown.last, END_OF_CHAIN);
    SetEntry(grown.added, 0);
}

uint16_t FreeSlot(Found& f, uint16_t& index, Slot& slot, Growth& grown) {
    grown = {0, 0};
    if (f.hasFree) {
        index = f.freeIndex;
        // FindIn already reached this index along the same chain, so the result needs no check.
        SlotOf(f.dir, index, slot);
        return 0;
    }
    if (f.dir == ROOT_DIRECTORY) return ACCESS_DENIED;
    uint16_t last = f.dir, count = 1;
    for (; IsCluster(EntryOf(last)) && count <= Volume().clusterCount; ++count) last = EntryOf(last);
    // The first new index must fit 16 bits: at 128 entries per cluster, 511 clusters give 65408,
    // while 512 would give 65536.
    if (uint32_t(count) * EntriesPerCluster() > 0xFFFF) return ACCESS_DENIED;
    uint16_t added = AllocateCluster();
    if (added == 0) return ACCESS_DENIED;
    SetEntry(last, added);
    grown = {last, added};
    static const uint8_t ZEROS[sizeof(DirEntry)] = {};
    // Old data in the cluster would be read as entries, since a directory walk ends early only at
    // a name starting with 0.
    for (uint16_t s = 0; s < Volume().sectorsPerCluster; ++s) {
        if (uint16_t error = disk::Write(FirstSectorOf(added) + s, 0, ZEROS, sizeof ZEROS, true, disk::FILE_SYSTEM)) {
            UndoGrowth(grown);
            return error;
        }
    }
    // count is the length before the growth, so this is the new cluster's first entry: 3 clusters
    // of 32 entries give index 96.
    index = static_cast<uint16_t>(count * EntriesPerCluster());
    slot = {FirstSectorOf(added), 0};
    return 0;
}

uint16_t DeleteEntry(uint16_t dir, uint16_t index, bool keepEntry) {
    static const uint8_t MARK = DELETED;
    Slot slot;
    DirEntry e;
    if (!keepEntry) {
        SlotOf(dir, index, slot);
        // Only the first name byte changes. The file's clusters stay allocated in the FAT; freeing
        // them is left to the caller.
        if (uint16_t error = disk::Write(slot.sector, slot.offset, &MARK, 1, false, disk::FILE_SYSTEM)) return error;
    }
    // Goes backwards from the entry and stops at the first one that is not a live long-name entry,
    // so a neighbour's long name survives behind its own short entry. For a file at 6 with
    // long-name entries at 4 and 5, it marks 5 and 4 and stops at 3. Index 0 has nothing before
    // it.
    while (index-- > 0 && SlotOf(dir, index, slot)) {
        if (uint16_t error = ReadEntry(slot, e)) return error;
        if (e.attributes != ATTR_LONG_NAME || e.name[0] == DELETED || e.name[0] == 0) break;
        if (uint16_t error = disk::Write(slot.sector, slot.offset, &MARK, 1, false, disk::FILE_SYSTEM)) return error;
    }
    return disk::Flush(disk::FILE_SYSTEM);
}

}  // namespace fat
