// Open files: their table, reads and writes, the order in which data, FAT and entries reach the disk.
#include "boot/fat12_open_files.h"

#include "boot/fat12_chains.h"

namespace fat {

namespace {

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

File files[MAX_OPEN_FILES];

File* FileOf(uint16_t file) { return file < MAX_OPEN_FILES && files[file].used ? &files[file] : nullptr; }
uint8_t OwnerOf(const File& f) { return static_cast<uint8_t>(&f - files + 1); }

// The cluster that holds byte ordinal * ClusterBytes() of the file.
bool ClusterOf(File& f, uint32_t ordinal, uint16_t& cluster) {
    if (!IsCluster(f.firstCluster)) return false;
    uint32_t k = 0;
    uint16_t c = f.firstCluster;
    if (f.knownCluster && ordinal >= f.knownOrdinal) {
        k = f.knownOrdinal;
        c = f.knownCluster;
    }
    for (; k < ordinal; ++k) {
        c = EntryOf(c);
        if (!IsCluster(c) || k >= Volume().clusterCount) return false;
    }
    f.knownOrdinal = static_cast<uint16_t>(k);
    f.knownCluster = c;
    cluster = c;
    return true;
}

// Cuts the chain back to what the directory entry holds (growth only ever appends to it).
void KeepEntryChain(File& f) {
    f.knownCluster = 0;
    if (f.entryCluster == 0) {
        FreeChain(f.firstCluster);
    } else {
        f.firstCluster = f.entryCluster;
        uint32_t keep = (f.entrySize + ClusterBytes() - 1) / ClusterBytes();
        uint16_t last;
        if (ClusterOf(f, keep ? keep - 1 : 0, last) && IsCluster(EntryOf(last))) {
            uint16_t rest = EntryOf(last);
            SetEntry(last, END_OF_CHAIN);
            FreeChain(rest);
        }
    }
    f.firstCluster = f.entryCluster;
}

// A file that lost data goes back to its directory entry and takes no more writes; its
// writes and its close report the error. Other files go on.
void FailFile(File& f, uint16_t error) {
    KeepEntryChain(f);
    f.size = f.entrySize;
    if (f.position > f.size) f.position = f.size;
    f.modified = false;
    f.writable = false;
    if (!f.error) f.error = error;
}

// The file's chain, size and time in its directory entry.
uint16_t WriteFileEntry(const File& f, uint16_t cluster, uint32_t size) {
    DirEntry e;
    if (uint16_t error = ReadEntry(f.slot, e)) return error;
    uint32_t stamp = Timestamp();
    e.cluster = cluster;
    e.size = size;
    e.time = static_cast<uint16_t>(stamp);
    e.date = static_cast<uint16_t>(stamp >> 16);
    e.attributes |= ATTR_ARCHIVE;
    return WriteEntry(f.slot, e);
}

// A new cluster at the end of the chain, which ends at ordinal - 1 (0: the disk is full).
uint16_t AppendCluster(File& f, uint32_t ordinal, uint16_t last) {
    uint16_t added = AllocateCluster();
    if (added == 0) return 0;
    if (ordinal == 0) {
        f.firstCluster = added;
    } else {
        SetEntry(last, added);
    }
    f.knownOrdinal = static_cast<uint16_t>(ordinal);
    f.knownCluster = added;
    return added;
}

// Ends the file at its position. The entry shrinks before the FAT frees the rest, so that
// its size never reaches past its chain on the disk.
uint16_t Truncate(File& f) {
    Sync();
    if (f.error) return f.error;
    uint32_t keep = (f.position + ClusterBytes() - 1) / ClusterBytes();
    uint16_t first = keep ? f.firstCluster : 0;
    if (uint16_t error = WriteFileEntry(f, first, f.position)) {
        FailFile(f, error);
        return error;
    }
    uint16_t last;
    if (keep == 0) {
        FreeChain(f.firstCluster);
    } else if (ClusterOf(f, keep - 1, last) && IsCluster(EntryOf(last))) {
        uint16_t rest = EntryOf(last);
        SetEntry(last, END_OF_CHAIN);
        FreeChain(rest);
    }
    f.firstCluster = f.entryCluster = first;
    f.size = f.entrySize = f.position;
    f.knownCluster = 0;
    return Sync();
}

}  // namespace

void ForgetOpenFiles() { __builtin_memset(files, 0, sizeof files); }

bool IsOpen(const Slot& slot) {
    for (const File& f : files)
        if (f.used && f.slot.sector == slot.sector && f.slot.offset == slot.offset) return true;
    return false;
}

int FreeFile() {
    for (int i = 0; i < MAX_OPEN_FILES; ++i)
        if (!files[i].used) return i;
    return -1;
}

uint16_t Install(const Found& found, bool readable, bool writable, uint16_t& file) {
    int i = FreeFile();
    if (i < 0) return TOO_MANY_OPEN_FILES;
    File& f = files[i];
    f = File{};
    f.used = true;
    f.readable = readable;
    f.writable = writable;
    f.slot = found.slot;
    f.firstCluster = f.entryCluster = IsCluster(found.entry.cluster) ? found.entry.cluster : 0;
    f.size = f.entrySize = found.entry.size;
    file = static_cast<uint16_t>(i);
    return 0;
}

// Between syncs files only grow, so each step leaves a disk where no size reaches past its
// chain: new data sits in clusters the disk's FAT calls free, new chains are lost clusters
// until their entries point at them, a longer chain is a tail beyond its file's size. Any
// failure costs at most lost clusters. A file whose data does not get there goes back to
// its entry before the FAT is written, so that nothing it lost is ever part of a chain; a
// failed FAT write costs every growing file its growth, since their entries must not follow
// it; a failed entry is followed by the FAT once more, freeing the chain it no longer holds.
uint16_t Sync() {
    for (File& f : files)
        if (f.used && f.modified)
            if (uint16_t error = disk::Flush(OwnerOf(f))) FailFile(f, error);
    uint16_t fatError = WriteFat();
    bool entryFailed = false;
    for (File& f : files) {
        if (!f.used || !f.modified) continue;
        uint16_t error = fatError ? fatError : WriteFileEntry(f, f.firstCluster, f.size);
        if (error) {
            FailFile(f, error);
            entryFailed = true;
            continue;
        }
        f.entryCluster = f.firstCluster;
        f.entrySize = f.size;
        f.modified = false;
    }
    if (entryFailed && !fatError) WriteFat();
    return fatError;
}

uint16_t Read(uint16_t file, void* dst, uint16_t len, uint16_t& done) {
    done = 0;
    File* f = FileOf(file);
    if (!f) return INVALID_HANDLE;
    if (!f->readable) return ACCESS_DENIED;
    uint8_t* out = static_cast<uint8_t*>(dst);
    while (done < len && f->position < f->size) {
        uint16_t cluster;
        if (!ClusterOf(*f, f->position / ClusterBytes(), cluster)) return FILE_DAMAGED;
        uint32_t within = f->position % ClusterBytes();
        uint16_t offset = static_cast<uint16_t>(within % disk::SECTOR_SIZE);
        uint32_t n = disk::SECTOR_SIZE - offset;
        if (n > uint32_t(len - done)) n = len - done;
        if (n > f->size - f->position) n = f->size - f->position;
        uint32_t sector = FirstSectorOf(cluster) + within / disk::SECTOR_SIZE;
        if (uint16_t error = disk::Read(sector, offset, out + done, static_cast<uint16_t>(n))) return error;
        done = static_cast<uint16_t>(done + n);
        f->position += n;
    }
    return 0;
}

// The first write to a file reaches the disk at once, directory entry and FAT
// included, so that a write-protected disk fails on it; later ones are
// collected a track at a time by the cache until the next sync.
uint16_t Write(uint16_t file, const void* src, uint16_t len, uint16_t& done) {
    done = 0;
    File* f = FileOf(file);
    if (!f) return INVALID_HANDLE;
    if (f->error) return f->error;
    if (!f->writable) return ACCESS_DENIED;
    if (len == 0) return Truncate(*f);
    const uint8_t* in = static_cast<const uint8_t*>(src);
    while (done < len) {
        uint32_t ordinal = f->position / ClusterBytes();
        uint16_t cluster, last = 0;
        if (!ClusterOf(*f, ordinal, cluster)) {
            if (ordinal > 0 && !ClusterOf(*f, ordinal - 1, last)) return FILE_DAMAGED;
            cluster = AppendCluster(*f, ordinal, last);
            if (cluster == 0) break;
        }
        uint32_t within = f->position % ClusterBytes();
        uint16_t offset = static_cast<uint16_t>(within % disk::SECTOR_SIZE);
        uint16_t n = static_cast<uint16_t>(disk::SECTOR_SIZE - offset);
        if (n > len - done) n = static_cast<uint16_t>(len - done);
        uint32_t sector = FirstSectorOf(cluster) + within / disk::SECTOR_SIZE;
        bool fresh = offset == 0 && f->position >= f->size;
        if (uint16_t error = disk::Write(sector, offset, in + done, n, fresh, OwnerOf(*f))) return error;
        done = static_cast<uint16_t>(done + n);
        f->position += n;
        if (f->position > f->size) f->size = f->position;
        f->modified = true;
    }
    if (!f->flushedOnce && done > 0) {
        f->flushedOnce = true;
        Sync();
        if (f->error) {
            done = 0;
            return f->error;
        }
    }
    return 0;
}

uint16_t Close(uint16_t file) {
    File* f = FileOf(file);
    if (!f) return INVALID_HANDLE;
    Sync();
    f->used = false;
    return f->error;
}

}  // namespace fat
