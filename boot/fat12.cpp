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
constexpr uint16_t kRootDirectory = 0;

struct Slot {
    uint32_t sector;
    uint16_t offset;
};

struct File {
    bool used, readable, writable, modified, flushedOnce;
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

Geometry g;
uint8_t fatTable[kMaxFatSectors * disk::kSectorSize];
uint16_t fatDirty;  // one bit per FAT sector
uint16_t allocationHint;
File files[kMaxOpenFiles];

uint16_t diskFailed(uint16_t error);

uint32_t clusterBytes() { return uint32_t(g.sectorsPerCluster) * disk::kSectorSize; }
uint32_t firstSectorOf(uint16_t cluster) { return g.dataStart + uint32_t(cluster - 2) * g.sectorsPerCluster; }
bool isCluster(uint16_t n) { return n >= 2 && n <= g.clusterCount + 1; }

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

void freeChain(uint16_t cluster) {
    for (uint16_t steps = 0; isCluster(cluster) && steps <= g.clusterCount; ++steps) {
        uint16_t next = entryOf(cluster);
        setEntry(cluster, 0);
        cluster = next;
    }
}

// A free cluster marked as the end of a chain, or 0 when the disk is full.
uint16_t allocateCluster() {
    for (uint16_t i = 0; i < g.clusterCount; ++i) {
        uint16_t c = static_cast<uint16_t>(2 + (allocationHint + i) % g.clusterCount);
        if (entryOf(c) == 0) {
            setEntry(c, kEndOfChain);
            allocationHint = static_cast<uint16_t>(c - 1);
            return c;
        }
    }
    return 0;
}

// ---- directories --------------------------------------------------------------

// Where entry index of a directory lies; false past its end. A chain that loops
// or runs outside the disk ends there.
bool slotOf(uint16_t dir, uint16_t index, Slot& slot) {
    uint16_t inSector = static_cast<uint16_t>((index % kEntriesPerSector) * sizeof(DirEntry));
    if (dir == kRootDirectory) {
        if (index >= g.rootEntries) return false;
        slot = {g.rootStart + index / kEntriesPerSector, inSector};
        return true;
    }
    uint16_t perCluster = static_cast<uint16_t>(kEntriesPerSector * g.sectorsPerCluster);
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
    return disk::write(slot.sector, slot.offset, &e, sizeof e, false);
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
    Slot slot;
    for (uint16_t index = 0; slotOf(dir, index, slot); ++index) {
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
        dir = isCluster(f.entry.cluster) ? f.entry.cluster : kRootDirectory;
    }
}

// A free entry of f.dir: one found by the walk, else a new cluster for a
// subdirectory (the root has a fixed size).
uint16_t freeSlot(Found& f, uint16_t& index, Slot& slot) {
    if (f.hasFree) {
        index = f.freeIndex;
        slotOf(f.dir, index, slot);
        return 0;
    }
    if (f.dir == kRootDirectory) return kAccessDenied;
    uint16_t last = f.dir, count = 1;
    for (; isCluster(entryOf(last)) && count <= g.clusterCount; ++count) last = entryOf(last);
    uint16_t added = allocateCluster();
    if (added == 0) return kAccessDenied;
    static const uint8_t kZeros[sizeof(DirEntry)] = {};
    for (uint16_t s = 0; s < g.sectorsPerCluster; ++s) {
        if (uint16_t error = disk::write(firstSectorOf(added) + s, 0, kZeros, sizeof kZeros, true))
            return diskFailed(error);
    }
    setEntry(last, added);
    index = static_cast<uint16_t>(count * kEntriesPerSector * g.sectorsPerCluster);
    slot = {firstSectorOf(added), 0};
    return 0;
}

// Marks an entry deleted, with the long-name entries that precede it.
uint16_t deleteEntry(uint16_t dir, uint16_t index, bool keepEntry) {
    Slot slot;
    DirEntry e;
    if (!keepEntry) {
        slotOf(dir, index, slot);
        static const uint8_t kMark = kDeleted;
        if (uint16_t error = disk::write(slot.sector, slot.offset, &kMark, 1, false)) return error;
    }
    while (index-- > 0 && slotOf(dir, index, slot)) {
        if (uint16_t error = readEntry(slot, e)) return error;
        if (e.attributes != kAttrLongName || e.name[0] == kDeleted || e.name[0] == 0) break;
        static const uint8_t kMark = kDeleted;
        if (uint16_t error = disk::write(slot.sector, slot.offset, &kMark, 1, false)) return error;
    }
    return 0;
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

// A new cluster at the end of the chain, which ends at ordinal - 1.
bool appendCluster(File& f, uint32_t ordinal, uint16_t& cluster) {
    uint16_t last = 0;
    if (ordinal > 0 && !clusterOf(f, ordinal - 1, last)) return false;
    uint16_t added = allocateCluster();
    if (added == 0) return false;
    if (ordinal == 0) {
        f.firstCluster = added;
    } else {
        setEntry(last, added);
    }
    f.knownOrdinal = static_cast<uint16_t>(ordinal);
    f.knownCluster = added;
    cluster = added;
    return true;
}

void truncate(File& f) {
    uint32_t keep = (f.position + clusterBytes() - 1) / clusterBytes();
    uint16_t last;
    if (keep == 0) {
        freeChain(f.firstCluster);
        f.firstCluster = 0;
    } else if (clusterOf(f, keep - 1, last)) {
        uint16_t rest = entryOf(last);
        setEntry(last, kEndOfChain);
        freeChain(rest);
    }
    f.knownCluster = 0;
    f.size = f.position;
    f.modified = true;
}

// After a failed disk access everything returns to what the disk holds: the
// FAT is read again, and the files open for writing go back to their directory
// entries and take no more writes.
uint16_t diskFailed(uint16_t error) {
    loadFat();
    for (File& f : files) {
        if (!f.used || !f.writable) continue;
        f.firstCluster = f.entryCluster;
        f.size = f.entrySize;
        if (f.position > f.size) f.position = f.size;
        f.knownCluster = 0;
        f.modified = false;
        f.writable = false;
    }
    return error;
}

// Data and directory sectors first, then the changed FAT sectors into every
// copy: a FAT on the disk never holds clusters whose contents failed to get there.
uint16_t flushAll() {
    if (uint16_t error = disk::flush()) return diskFailed(error);
    if (!fatDirty) return 0;
    for (uint16_t s = 0; s < g.sectorsPerFat; ++s) {
        if (!(fatDirty & 1u << s)) continue;
        for (uint16_t copy = 0; copy < g.fatCount; ++copy) {
            uint32_t sector = g.reservedSectors + uint32_t(copy) * g.sectorsPerFat + s;
            uint16_t error = disk::write(sector, 0, fatTable + s * disk::kSectorSize, disk::kSectorSize, false);
            if (error) return diskFailed(error);
        }
    }
    if (uint16_t error = disk::flush()) return diskFailed(error);
    fatDirty = 0;
    return 0;
}

// The file's data on the disk, then its chain and size in its directory entry and the FAT.
uint16_t commit(File& f) {
    if (f.modified) {
        if (uint16_t error = disk::flush()) return diskFailed(error);
        DirEntry e;
        uint16_t error = readEntry(f.slot, e);
        if (!error) {
            uint32_t stamp = Timestamp();
            e.cluster = f.firstCluster;
            e.size = f.size;
            e.time = static_cast<uint16_t>(stamp);
            e.date = static_cast<uint16_t>(stamp >> 16);
            e.attributes |= kAttrArchive;
            error = writeEntry(f.slot, e);
        }
        if (error) return diskFailed(error);
    }
    if (uint16_t error = flushAll()) return error;
    f.entryCluster = f.firstCluster;
    f.entrySize = f.size;
    f.modified = false;
    return 0;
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
    f.firstCluster = f.entryCluster = found.entry.cluster;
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
    if (uint16_t error = readBpb(bootSector, g)) return error;
    out = g;
    return loadFat();
}

uint16_t open(const char* path, uint8_t access, uint16_t& file) {
    if (access > 2) return kInvalidAccess;
    Found f;
    if (uint16_t error = resolve(path, f)) return error;
    if (!f.exists) return kFileNotFound;
    if (f.entry.attributes & (kAttrDirectory | kAttrVolume)) return kAccessDenied;
    if (access != 0 && (f.entry.attributes & kAttrReadOnly)) return kAccessDenied;
    return install(f, access != 1, access != 0, file);
}

uint16_t create(const char* path, uint8_t attributes, uint16_t& file) {
    Found f;
    if (uint16_t error = resolve(path, f)) return error;
    if (freeFile() < 0) return kTooManyOpenFiles;
    uint32_t stamp = Timestamp();
    DirEntry e = {};
    if (f.exists) {
        if ((f.entry.attributes & (kAttrDirectory | kAttrVolume | kAttrReadOnly)) || isOpen(f.slot))
            return kAccessDenied;
        e = f.entry;
        freeChain(e.cluster);
    } else {
        for (int i = 0; i < 11; ++i) e.name[i] = f.name[i];
        if (uint16_t error = freeSlot(f, f.index, f.slot)) return error;
    }
    e.attributes = static_cast<uint8_t>((attributes & (kAttrReadOnly | 0x06)) | kAttrArchive);
    e.cluster = 0;
    e.size = 0;
    e.time = static_cast<uint16_t>(stamp);
    e.date = static_cast<uint16_t>(stamp >> 16);
    if (uint16_t error = writeEntry(f.slot, e)) return diskFailed(error);
    if (uint16_t error = flushAll()) return error;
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
        if (!clusterOf(*f, f->position / clusterBytes(), cluster)) break;
        uint32_t within = f->position % clusterBytes();
        uint16_t offset = static_cast<uint16_t>(within % disk::kSectorSize);
        uint32_t n = disk::kSectorSize - offset;
        if (n > uint32_t(len - done)) n = len - done;
        if (n > f->size - f->position) n = f->size - f->position;
        uint32_t sector = firstSectorOf(cluster) + within / disk::kSectorSize;
        if (uint16_t error = disk::read(sector, offset, out + done, static_cast<uint16_t>(n))) return diskFailed(error);
        done = static_cast<uint16_t>(done + n);
        f->position += n;
    }
    return 0;
}

// The first write to a file reaches the disk at once, directory entry and FAT
// included, so that a write-protected disk fails on it; later ones are
// collected a track at a time by the cache until the file is closed.
uint16_t write(uint16_t file, const void* src, uint16_t len, uint16_t& done) {
    done = 0;
    File* f = fileOf(file);
    if (!f) return kInvalidHandle;
    if (!f->writable) return kAccessDenied;
    if (len == 0) {
        truncate(*f);
        return 0;
    }
    const uint8_t* in = static_cast<const uint8_t*>(src);
    while (done < len) {
        uint32_t ordinal = f->position / clusterBytes();
        uint16_t cluster;
        if (!clusterOf(*f, ordinal, cluster) && !appendCluster(*f, ordinal, cluster)) break;
        uint32_t within = f->position % clusterBytes();
        uint16_t offset = static_cast<uint16_t>(within % disk::kSectorSize);
        uint16_t n = static_cast<uint16_t>(disk::kSectorSize - offset);
        if (n > len - done) n = static_cast<uint16_t>(len - done);
        uint32_t sector = firstSectorOf(cluster) + within / disk::kSectorSize;
        bool fresh = offset == 0 && f->position >= f->size;
        if (uint16_t error = disk::write(sector, offset, in + done, n, fresh)) {
            done = 0;
            return diskFailed(error);
        }
        done = static_cast<uint16_t>(done + n);
        f->position += n;
        if (f->position > f->size) f->size = f->position;
        f->modified = true;
    }
    if (!f->flushedOnce && done > 0) {
        f->flushedOnce = true;
        if (uint16_t error = commit(*f)) {
            done = 0;
            return error;
        }
    }
    return 0;
}

uint16_t close(uint16_t file) {
    File* f = fileOf(file);
    if (!f) return kInvalidHandle;
    uint16_t error = commit(*f);
    f->used = false;
    return error;
}

uint16_t remove(const char* path) {
    Found f;
    if (uint16_t error = resolve(path, f)) return error;
    if (!f.exists) return kFileNotFound;
    if ((f.entry.attributes & (kAttrDirectory | kAttrVolume | kAttrReadOnly)) || isOpen(f.slot)) return kAccessDenied;
    freeChain(f.entry.cluster);
    if (uint16_t error = deleteEntry(f.dir, f.index, false)) return diskFailed(error);
    return flushAll();
}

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
        if (uint16_t error = writeEntry(a.slot, e)) return diskFailed(error);
        if (uint16_t error = deleteEntry(a.dir, a.index, true)) return diskFailed(error);
    } else {
        if (uint16_t error = freeSlot(b, b.index, b.slot)) return error;
        if (uint16_t error = writeEntry(b.slot, e)) return diskFailed(error);
        if (uint16_t error = deleteEntry(a.dir, a.index, false)) return diskFailed(error);
    }
    return flushAll();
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
        if (entryOf(c) == 0) ++free;
    return free * clusterBytes();
}

}  // namespace fat
