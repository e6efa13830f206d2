// FAT12 files on the boot disk: paths, directories, cluster chains and the in-memory FAT.
#include "boot/fat12.h"

#include "boot/sector_device.h"

namespace fat {

namespace {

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

constexpr uint16_t kEntriesPerSector = disk::kSectorSize / sizeof(DirEntry);
constexpr uint8_t kAttrLongName = 0x0F;
constexpr uint8_t kDeleted = 0xE5;
constexpr uint8_t kDeletedStandIn = 0x05;  // a name starting with E5h is stored with 05h
constexpr uint16_t kEndOfChain = 0xFFF;
constexpr uint16_t kFirstEndMark = 0xFF8;  // FF8h-FFFh end a chain
constexpr uint16_t kRootDirectory = 0;
constexpr uint16_t kMaxDirectoryDepth = 8;  // deeper directories are marked in use, not walked

struct Slot {
    uint32_t sector;
    uint16_t offset;
};

struct File {
    bool used, readable, writable, modified, flushedOnce;
    uint16_t error;  // the first disk error that cost the file data: its writes and close report it
    Slot slot;
    uint16_t firstCluster;
    uint32_t size, position;
    uint16_t entryCluster;  // what the directory entry holds
    uint32_t entrySize;
    uint16_t knownOrdinal, knownCluster;  // a cluster of the chain, for sequential access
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

// One bit per cluster number.
using ClusterMap = uint8_t[(0xFF8 + 7) / 8];

Geometry g;
uint8_t fatTable[kMaxFatSectors * disk::kSectorSize];
uint16_t fatDirty;  // one bit per FAT sector
uint16_t allocationHint;
File files[kMaxOpenFiles];
// Clusters that files found at mount hold although the FAT calls them free, and clusters that
// two chains share: never handed out, and a chain being freed stops at them.
ClusterMap keptFromAllocation;
ClusterMap walked;  // scratch for one chain walk at a time

uint32_t clusterBytes() { return uint32_t(g.sectorsPerCluster) * disk::kSectorSize; }
uint32_t firstSectorOf(uint16_t cluster) { return g.dataStart + uint32_t(cluster - 2) * g.sectorsPerCluster; }
bool isCluster(uint16_t n) { return n >= 2 && n <= g.clusterCount + 1; }
uint16_t entriesPerCluster() { return static_cast<uint16_t>(kEntriesPerSector * g.sectorsPerCluster); }

bool marked(const ClusterMap& map, uint16_t c) { return map[c / 8] & (1u << (c % 8)); }
void mark(ClusterMap& map, uint16_t c) { map[c / 8] = static_cast<uint8_t>(map[c / 8] | 1u << (c % 8)); }
void clearMap(ClusterMap& map) {
    for (uint8_t& b : map) b = 0;
}

uint16_t word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t* p) { return word(p) | uint32_t(word(p + 2)) << 16; }

// ---- the FAT ----------------------------------------------------------------

uint16_t entryOf(uint16_t cluster) {
    uint16_t at = static_cast<uint16_t>(cluster + cluster / 2);
    uint16_t pair = word(fatTable + at);
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
}

// An entry at an offset of 511 mod 512 straddles two FAT sectors: both get written.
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

// Stops at a cluster another chain may still hold.
void freeChain(uint16_t cluster) {
    for (uint16_t steps = 0; isCluster(cluster) && !marked(keptFromAllocation, cluster) && steps <= g.clusterCount;
         ++steps) {
        uint16_t next = entryOf(cluster);
        setEntry(cluster, 0);
        cluster = next;
    }
}

// A free cluster marked as the end of a chain, or 0 when the disk is full.
uint16_t allocateCluster() {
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

// Counts a chain's clusters from first up to its end mark or its most-th cluster. False when
// it meets a cluster twice (a loop) or a link that is neither a cluster nor an end mark
// (free, bad or outside the disk) before then; bounded by most and the cluster count.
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

// Whether a file's chain covers its size: as many clusters as the size needs, each once,
// all on the disk.
bool coversSize(uint16_t first, uint32_t size) {
    uint32_t need = size / clusterBytes() + (size % clusterBytes() != 0);
    if (need == 0) return true;
    uint16_t count;
    return need <= g.clusterCount && walkChain(first, static_cast<uint16_t>(need), count) && count == need;
}

// ---- directories --------------------------------------------------------------

// How many entries a directory holds; kFileDamaged when its chain loops or leaves the disk.
uint16_t directoryLength(uint16_t dir, uint16_t& entries) {
    if (dir == kRootDirectory) {
        entries = g.rootEntries;
        return 0;
    }
    uint16_t clusters;
    if (!walkChain(dir, g.clusterCount, clusters)) return kFileDamaged;
    uint32_t n = uint32_t(clusters) * entriesPerCluster();
    entries = static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
    return 0;
}

// Where entry index of a directory lies; false past the end of its chain.
bool slotOf(uint16_t dir, uint16_t index, Slot& slot) {
    uint16_t inSector = static_cast<uint16_t>((index % kEntriesPerSector) * sizeof(DirEntry));
    if (dir == kRootDirectory) {
        if (index >= g.rootEntries) return false;
        slot = {g.rootStart + index / kEntriesPerSector, inSector};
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
// Directory sectors reach the disk at once.
uint16_t writeEntry(const Slot& slot, const DirEntry& e) {
    if (uint16_t error = disk::write(slot.sector, slot.offset, &e, sizeof e, false, disk::kFileSystem)) return error;
    return disk::flush(disk::kFileSystem);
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

// A cluster that a subdirectory grew by: linked in the FAT in memory only.
struct Growth {
    uint16_t last, added;  // added is 0 when the directory did not grow
};

void undoGrowth(const Growth& grown) {
    if (!grown.added) return;
    setEntry(grown.last, kEndOfChain);
    setEntry(grown.added, 0);
}

// A free entry of f.dir: one found by the walk, else a new zeroed cluster for a
// subdirectory (the root has a fixed size). The caller writes the FAT after the entry.
uint16_t freeSlot(Found& f, uint16_t& index, Slot& slot, Growth& grown) {
    grown = {0, 0};
    if (f.hasFree) {
        index = f.freeIndex;
        slotOf(f.dir, index, slot);
        return 0;
    }
    if (f.dir == kRootDirectory) return kAccessDenied;
    uint16_t last = f.dir, count = 1;
    for (; isCluster(entryOf(last)) && count <= g.clusterCount; ++count) last = entryOf(last);
    if (uint32_t(count) * entriesPerCluster() > 0xFFFF) return kAccessDenied;
    uint16_t added = allocateCluster();
    if (added == 0) return kAccessDenied;
    setEntry(last, added);
    grown = {last, added};
    static const uint8_t kZeros[sizeof(DirEntry)] = {};
    for (uint16_t s = 0; s < g.sectorsPerCluster; ++s) {
        if (uint16_t error = disk::write(firstSectorOf(added) + s, 0, kZeros, sizeof kZeros, true, disk::kFileSystem)) {
            undoGrowth(grown);
            return error;
        }
    }
    index = static_cast<uint16_t>(count * entriesPerCluster());
    slot = {firstSectorOf(added), 0};
    return 0;
}

// Marks an entry deleted, with the long-name entries that precede it, and puts them on the disk.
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

// ---- what is in use at mount --------------------------------------------------

// Notes a chain's clusters as reached (in walked) up to its end, a cluster reached before or a
// link off the disk; returns how many it newly reached. A cluster reached twice (a cross-link
// or a loop) and one the FAT does not show in use are kept from the allocator.
uint16_t reach(uint16_t first) {
    uint16_t count = 0;
    for (uint16_t c = first; isCluster(c) && count < g.clusterCount; ++count) {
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
    uint32_t n = dir == kRootDirectory ? g.rootEntries : uint32_t(clusters) * entriesPerCluster();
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

// ---- open files ----------------------------------------------------------------

bool isOpen(const Slot& slot) {
    for (const File& f : files)
        if (f.used && f.slot.sector == slot.sector && f.slot.offset == slot.offset) return true;
    return false;
}

int freeFile() {
    for (int i = 0; i < kMaxOpenFiles; ++i)
        if (!files[i].used) return i;
    return -1;
}

File* fileOf(uint16_t file) { return file < kMaxOpenFiles && files[file].used ? &files[file] : nullptr; }
uint8_t ownerOf(const File& f) { return static_cast<uint8_t>(&f - files + 1); }

// The cluster that holds byte ordinal * clusterBytes() of the file.
bool clusterOf(File& f, uint32_t ordinal, uint16_t& cluster) {
    if (!isCluster(f.firstCluster)) return false;
    uint32_t k = 0;
    uint16_t c = f.firstCluster;
    if (f.knownCluster && ordinal >= f.knownOrdinal) {
        k = f.knownOrdinal;
        c = f.knownCluster;
    }
    for (; k < ordinal; ++k) {
        c = entryOf(c);
        if (!isCluster(c) || k >= g.clusterCount) return false;
    }
    f.knownOrdinal = static_cast<uint16_t>(k);
    f.knownCluster = c;
    cluster = c;
    return true;
}

// Cuts the chain back to what the directory entry holds (growth only ever appends to it).
void keepEntryChain(File& f) {
    f.knownCluster = 0;
    if (f.entryCluster == 0) {
        freeChain(f.firstCluster);
    } else {
        f.firstCluster = f.entryCluster;
        uint32_t keep = (f.entrySize + clusterBytes() - 1) / clusterBytes();
        uint16_t last;
        if (clusterOf(f, keep ? keep - 1 : 0, last) && isCluster(entryOf(last))) {
            uint16_t rest = entryOf(last);
            setEntry(last, kEndOfChain);
            freeChain(rest);
        }
    }
    f.firstCluster = f.entryCluster;
}

// A file that lost data goes back to its directory entry and takes no more writes; its
// writes and its close report the error. Other files go on.
void failFile(File& f, uint16_t error) {
    keepEntryChain(f);
    f.size = f.entrySize;
    if (f.position > f.size) f.position = f.size;
    f.modified = false;
    f.writable = false;
    if (!f.error) f.error = error;
}

// The changed FAT sectors into the first copy, flushed, then into the next: a failure
// leaves the later copies as they were.
uint16_t writeFat() {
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

// The file's chain, size and time in its directory entry.
uint16_t writeFileEntry(const File& f, uint16_t cluster, uint32_t size) {
    DirEntry e;
    if (uint16_t error = readEntry(f.slot, e)) return error;
    uint32_t stamp = Timestamp();
    e.cluster = cluster;
    e.size = size;
    e.time = static_cast<uint16_t>(stamp);
    e.date = static_cast<uint16_t>(stamp >> 16);
    e.attributes |= kAttrArchive;
    return writeEntry(f.slot, e);
}

// Brings the disk up to every open file: first their data, then the FAT, then their
// directory entries. Between syncs files only grow, so each step leaves a disk where no
// size reaches past its chain: new data sits in clusters the disk's FAT calls free, new
// chains are lost clusters until their entries point at them, a longer chain is a tail
// beyond its file's size. Any failure costs at most lost clusters. A file whose data does
// not get there goes back to its entry before the FAT is written, so that nothing it
// lost is ever part of a chain; a failed FAT write costs every growing file its growth,
// since their entries must not follow it; a failed entry is followed by the FAT once
// more, freeing the chain it no longer holds.
// Returns the FAT's error; a file's own error is kept in it.
uint16_t sync() {
    for (File& f : files)
        if (f.used && f.modified)
            if (uint16_t error = disk::flush(ownerOf(f))) failFile(f, error);
    uint16_t fatError = writeFat();
    bool entryFailed = false;
    for (File& f : files) {
        if (!f.used || !f.modified) continue;
        uint16_t error = fatError ? fatError : writeFileEntry(f, f.firstCluster, f.size);
        if (error) {
            failFile(f, error);
            entryFailed = true;
            continue;
        }
        f.entryCluster = f.firstCluster;
        f.entrySize = f.size;
        f.modified = false;
    }
    if (entryFailed && !fatError) writeFat();
    return fatError;
}

// A new cluster at the end of the chain, which ends at ordinal - 1 (0: the disk is full).
uint16_t appendCluster(File& f, uint32_t ordinal, uint16_t last) {
    uint16_t added = allocateCluster();
    if (added == 0) return 0;
    if (ordinal == 0) {
        f.firstCluster = added;
    } else {
        setEntry(last, added);
    }
    f.knownOrdinal = static_cast<uint16_t>(ordinal);
    f.knownCluster = added;
    return added;
}

// Ends the file at its position. The entry shrinks before the FAT frees the rest, so that
// its size never reaches past its chain on the disk.
uint16_t truncate(File& f) {
    sync();
    if (f.error) return f.error;
    uint32_t keep = (f.position + clusterBytes() - 1) / clusterBytes();
    uint16_t first = keep ? f.firstCluster : 0;
    if (uint16_t error = writeFileEntry(f, first, f.position)) {
        failFile(f, error);
        return error;
    }
    uint16_t last;
    if (keep == 0) {
        freeChain(f.firstCluster);
    } else if (clusterOf(f, keep - 1, last) && isCluster(entryOf(last))) {
        uint16_t rest = entryOf(last);
        setEntry(last, kEndOfChain);
        freeChain(rest);
    }
    f.firstCluster = f.entryCluster = first;
    f.size = f.entrySize = f.position;
    f.knownCluster = 0;
    return sync();
}

uint16_t install(const Found& found, bool readable, bool writable, uint16_t& file) {
    int i = freeFile();
    if (i < 0) return kTooManyOpenFiles;
    File& f = files[i];
    f = File{};
    f.used = true;
    f.readable = readable;
    f.writable = writable;
    f.slot = found.slot;
    f.firstCluster = f.entryCluster = isCluster(found.entry.cluster) ? found.entry.cluster : 0;
    f.size = f.entrySize = found.entry.size;
    file = static_cast<uint16_t>(i);
    return 0;
}

}  // namespace

uint16_t readBpb(const uint8_t b[512], Geometry& g) {
    g = Geometry{};
    uint16_t bytesPerSector = word(b + 0x0B);
    g.sectorsPerCluster = b[0x0D];
    g.reservedSectors = word(b + 0x0E);
    g.fatCount = b[0x10];
    g.rootEntries = word(b + 0x11);
    g.totalSectors = word(b + 0x13) ? word(b + 0x13) : dword(b + 0x20);
    g.sectorsPerFat = word(b + 0x16);
    g.sectorsPerTrack = word(b + 0x18);
    g.heads = word(b + 0x1A);
    g.hiddenSectors = dword(b + 0x1C);
    uint16_t spc = g.sectorsPerCluster;
    if (bytesPerSector != disk::kSectorSize || spc == 0 || (spc & (spc - 1)) || spc > 64 ||
        g.reservedSectors == 0 || g.fatCount < 1 || g.fatCount > 2 || g.rootEntries == 0 ||
        g.rootEntries % kEntriesPerSector || g.sectorsPerFat == 0 || g.sectorsPerFat > kMaxFatSectors ||
        g.sectorsPerTrack == 0 || g.sectorsPerTrack > 63 || g.heads == 0 || g.heads > 255)
        return kNotFat12;
    g.rootStart = g.reservedSectors + uint32_t(g.fatCount) * g.sectorsPerFat;
    g.dataStart = g.rootStart + g.rootEntries / kEntriesPerSector;
    if (g.totalSectors <= g.dataStart) return kNotFat12;
    uint32_t clusters = (g.totalSectors - g.dataStart) / spc;
    if (clusters == 0 || clusters > 4084 || (clusters + 2) * 3 / 2 + 1 > uint32_t(g.sectorsPerFat) * disk::kSectorSize)
        return kNotFat12;
    g.clusterCount = static_cast<uint16_t>(clusters);
    return 0;
}

uint16_t mount(const uint8_t bootSector[512], Geometry& out) {
    for (File& f : files) f = File{};
    allocationHint = 0;
    clearMap(keptFromAllocation);
    if (uint16_t error = readBpb(bootSector, g)) return error;
    out = g;
    if (uint16_t error = loadFat()) return error;
    clearMap(walked);
    reachFrom(kRootDirectory, 0, 0);
    return 0;
}

uint16_t open(const char* path, uint8_t access, uint16_t& file) {
    if (access > 2) return kInvalidAccess;
    Found f;
    if (uint16_t error = resolve(path, f)) return error;
    if (!f.exists) return kFileNotFound;
    if (f.entry.attributes & (kAttrDirectory | kAttrVolume)) return kAccessDenied;
    if (access != 0 && (f.entry.attributes & kAttrReadOnly)) return kAccessDenied;
    if (!coversSize(f.entry.cluster, f.entry.size)) return kFileDamaged;
    return install(f, access != 1, access != 0, file);
}

// The new entry reaches the disk before the FAT: an old chain it replaces is at worst lost
// clusters, a directory cluster it needed is unreachable until the FAT links it.
uint16_t create(const char* path, uint8_t attributes, uint16_t& file) {
    Found f;
    if (uint16_t error = resolve(path, f)) return error;
    if (freeFile() < 0) return kTooManyOpenFiles;
    uint32_t stamp = Timestamp();
    DirEntry e = {};
    Growth grown = {0, 0};
    if (f.exists) {
        if ((f.entry.attributes & (kAttrDirectory | kAttrVolume | kAttrReadOnly)) || isOpen(f.slot))
            return kAccessDenied;
        e = f.entry;
    } else {
        for (int i = 0; i < 11; ++i) e.name[i] = f.name[i];
        if (uint16_t error = freeSlot(f, f.index, f.slot, grown)) return error;
    }
    e.attributes = static_cast<uint8_t>((attributes & (kAttrReadOnly | 0x06)) | kAttrArchive);
    e.cluster = 0;
    e.size = 0;
    e.time = static_cast<uint16_t>(stamp);
    e.date = static_cast<uint16_t>(stamp >> 16);
    if (uint16_t error = writeEntry(f.slot, e)) {
        undoGrowth(grown);
        return error;
    }
    if (f.exists) freeChain(f.entry.cluster);
    if (uint16_t error = sync()) {
        if (grown.added) {
            undoGrowth(grown);
            return error;
        }
    }
    f.entry = e;
    return install(f, true, true, file);
}

uint16_t read(uint16_t file, void* dst, uint16_t len, uint16_t& done) {
    done = 0;
    File* f = fileOf(file);
    if (!f) return kInvalidHandle;
    if (!f->readable) return kAccessDenied;
    uint8_t* out = static_cast<uint8_t*>(dst);
    while (done < len && f->position < f->size) {
        uint16_t cluster;
        if (!clusterOf(*f, f->position / clusterBytes(), cluster)) return kFileDamaged;
        uint32_t within = f->position % clusterBytes();
        uint16_t offset = static_cast<uint16_t>(within % disk::kSectorSize);
        uint32_t n = disk::kSectorSize - offset;
        if (n > uint32_t(len - done)) n = len - done;
        if (n > f->size - f->position) n = f->size - f->position;
        uint32_t sector = firstSectorOf(cluster) + within / disk::kSectorSize;
        if (uint16_t error = disk::read(sector, offset, out + done, static_cast<uint16_t>(n))) return error;
        done = static_cast<uint16_t>(done + n);
        f->position += n;
    }
    return 0;
}

// The first write to a file reaches the disk at once, directory entry and FAT
// included, so that a write-protected disk fails on it; later ones are
// collected a track at a time by the cache until the next sync.
uint16_t write(uint16_t file, const void* src, uint16_t len, uint16_t& done) {
    done = 0;
    File* f = fileOf(file);
    if (!f) return kInvalidHandle;
    if (f->error) return f->error;
    if (!f->writable) return kAccessDenied;
    if (len == 0) return truncate(*f);
    const uint8_t* in = static_cast<const uint8_t*>(src);
    while (done < len) {
        uint32_t ordinal = f->position / clusterBytes();
        uint16_t cluster, last = 0;
        if (!clusterOf(*f, ordinal, cluster)) {
            if (ordinal > 0 && !clusterOf(*f, ordinal - 1, last)) return kFileDamaged;
            cluster = appendCluster(*f, ordinal, last);
            if (cluster == 0) break;
        }
        uint32_t within = f->position % clusterBytes();
        uint16_t offset = static_cast<uint16_t>(within % disk::kSectorSize);
        uint16_t n = static_cast<uint16_t>(disk::kSectorSize - offset);
        if (n > len - done) n = static_cast<uint16_t>(len - done);
        uint32_t sector = firstSectorOf(cluster) + within / disk::kSectorSize;
        bool fresh = offset == 0 && f->position >= f->size;
        if (uint16_t error = disk::write(sector, offset, in + done, n, fresh, ownerOf(*f))) return error;
        done = static_cast<uint16_t>(done + n);
        f->position += n;
        if (f->position > f->size) f->size = f->position;
        f->modified = true;
    }
    if (!f->flushedOnce && done > 0) {
        f->flushedOnce = true;
        sync();
        if (f->error) {
            done = 0;
            return f->error;
        }
    }
    return 0;
}

uint16_t close(uint16_t file) {
    File* f = fileOf(file);
    if (!f) return kInvalidHandle;
    sync();
    f->used = false;
    return f->error;
}

// The entry goes before its chain is freed: at worst lost clusters.
uint16_t remove(const char* path) {
    Found f;
    if (uint16_t error = resolve(path, f)) return error;
    if (!f.exists) return kFileNotFound;
    if ((f.entry.attributes & (kAttrDirectory | kAttrVolume | kAttrReadOnly)) || isOpen(f.slot)) return kAccessDenied;
    if (uint16_t error = deleteEntry(f.dir, f.index, false)) return error;
    freeChain(f.entry.cluster);
    return sync();
}

// Within a directory the long name goes first, then the entry takes the new name. Across
// directories the old entry goes before the new one is written (lost clusters, never a
// cross-link, if the second write fails; the old entry is then put back where it can be).
uint16_t rename(const char* from, const char* to) {
    Found a, b;
    if (uint16_t error = resolve(from, a)) return error;
    if (!a.exists) return kFileNotFound;
    if ((a.entry.attributes & (kAttrDirectory | kAttrVolume)) || isOpen(a.slot)) return kAccessDenied;
    if (uint16_t error = resolve(to, b)) return error;
    if (b.exists) return kAccessDenied;
    DirEntry e = a.entry;
    for (int i = 0; i < 11; ++i) e.name[i] = b.name[i];
    if (a.dir == b.dir) {
        if (uint16_t error = deleteEntry(a.dir, a.index, true)) return error;
        return writeEntry(a.slot, e);
    }
    Growth grown;
    if (uint16_t error = freeSlot(b, b.index, b.slot, grown)) return error;
    uint16_t error = deleteEntry(a.dir, a.index, false);
    if (!error) error = writeEntry(b.slot, e);
    if (!error && grown.added) error = sync();
    if (error) {
        undoGrowth(grown);
        writeEntry(a.slot, a.entry);
    }
    return error;
}

bool fileSize(const char* path, uint32_t& size) {
    Found f;
    if (resolve(path, f) || !f.exists || (f.entry.attributes & (kAttrDirectory | kAttrVolume))) return false;
    size = f.entry.size;
    return true;
}

uint32_t freeBytes() {
    uint32_t free = 0;
    for (uint16_t c = 2; c < g.clusterCount + 2; ++c)
        if (entryOf(c) == 0 && !marked(keptFromAllocation, c)) ++free;
    return free * clusterBytes();
}

}  // namespace fat
