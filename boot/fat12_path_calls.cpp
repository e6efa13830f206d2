// The FAT12 calls that take a path: open, create, remove, rename and a file's size.
#include "boot/fat12.h"

#include "boot/fat12_chains.h"
#include "boot/fat12_directory.h"
#include "boot/fat12_open_files.h"

namespace fat {

uint16_t Open(const char* path, uint8_t access, uint16_t& file) {
    if (access > 2) return INVALID_ACCESS;
    Found f;
    if (uint16_t error = Resolve(path, f)) return error;
    if (!f.exists) return FILE_NOT_FOUND;
    if (f.entry.attributes & (ATTR_DIRECTORY | ATTR_VOLUME)) return ACCESS_DENIED;
    if (access != 0 && (f.entry.attributes & ATTR_READ_ONLY)) return ACCESS_DENIED;
    if (!CoversSize(f.entry.cluster, f.entry.size)) return FILE_DAMAGED;
    return Install(f, access != 1, access != 0, file);
}

// The new entry reaches the disk before the FAT: an old chain it replaces is at worst lost
// clusters, a directory cluster it needed is unreachable until the FAT links it.
uint16_t Create(const char* path, uint8_t attributes, uint16_t& file) {
    Found f;
    if (uint16_t error = Resolve(path, f)) return error;
    if (FreeFile() < 0) return TOO_MANY_OPEN_FILES;
    uint32_t stamp = Timestamp();
    DirEntry e = {};
    Growth grown = {0, 0};
    if (f.exists) {
        if ((f.entry.attributes & (ATTR_DIRECTORY | ATTR_VOLUME | ATTR_READ_ONLY)) || IsOpen(f.slot))
            return ACCESS_DENIED;
        e = f.entry;
    } else {
        for (int i = 0; i < 11; ++i) e.name[i] = f.name[i];
        if (uint16_t error = FreeSlot(f, f.index, f.slot, grown)) return error;
    }
    e.attributes = static_cast<uint8_t>((attributes & (ATTR_READ_ONLY | 0x06)) | ATTR_ARCHIVE);
    e.cluster = 0;
    e.size = 0;
    e.time = static_cast<uint16_t>(stamp);
    e.date = static_cast<uint16_t>(stamp >> 16);
    if (uint16_t error = WriteEntry(f.slot, e)) {
        UndoGrowth(grown);
        return error;
    }
    if (f.exists) FreeChain(f.entry.cluster);
    if (uint16_t error = Sync()) {
        if (grown.added) {
            UndoGrowth(grown);
            return error;
        }
    }
    f.entry = e;
    return Install(f, true, true, file);
}

// The entry goes before its chain is freed: at worst lost clusters.
uint16_t Remove(const char* path) {
    Found f;
    if (uint16_t error = Resolve(path, f)) return error;
    if (!f.exists) return FILE_NOT_FOUND;
    if ((f.entry.attributes & (ATTR_DIRECTORY | ATTR_VOLUME | ATTR_READ_ONLY)) || IsOpen(f.slot)) return ACCESS_DENIED;
    if (uint16_t error = DeleteEntry(f.dir, f.index, false)) return error;
    FreeChain(f.entry.cluster);
    return Sync();
}

// Within a directory the long name goes first, then the entry takes the new name. Across
// directories the old entry goes before the new one is written (lost clusters, never a
// cross-link, if the second write fails; the old entry is then put back where it can be).
uint16_t Rename(const char* from, const char* to) {
    Found a, b;
    if (uint16_t error = Resolve(from, a)) return error;
    if (!a.exists) return FILE_NOT_FOUND;
    if ((a.entry.attributes & (ATTR_DIRECTORY | ATTR_VOLUME)) || IsOpen(a.slot)) return ACCESS_DENIED;
    if (uint16_t error = Resolve(to, b)) return error;
    if (b.exists) return ACCESS_DENIED;
    DirEntry e = a.entry;
    for (int i = 0; i < 11; ++i) e.name[i] = b.name[i];
    if (a.dir == b.dir) {
        if (uint16_t error = DeleteEntry(a.dir, a.index, true)) return error;
        return WriteEntry(a.slot, e);
    }
    Growth grown;
    if (uint16_t error = FreeSlot(b, b.index, b.slot, grown)) return error;
    uint16_t error = DeleteEntry(a.dir, a.index, false);
    if (!error) error = WriteEntry(b.slot, e);
    if (!error && grown.added) error = Sync();
    if (error) {
        UndoGrowth(grown);
        WriteEntry(a.slot, a.entry);
    }
    return error;
}

bool FileSize(const char* path, uint32_t& size) {
    Found f;
    if (Resolve(path, f) || !f.exists || (f.entry.attributes & (ATTR_DIRECTORY | ATTR_VOLUME))) return false;
    size = f.entry.size;
    return true;
}

}  // namespace fat
