// The FAT12 calls that take a path: open, create, remove, rename and a file's size.
#include "boot/fat12.h"

#include "boot/fat12_chains.h"
#include "boot/fat12_directory.h"
#include "boot/fat12_open_files.h"

namespace fat {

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

}  // namespace fat
