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

File files[kMaxOpenFiles];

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
        if (!isCluster(c) || k >= volume().clusterCount) return false;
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

}  // namespace

void forgetOpenFiles() { __builtin_memset(files, 0, sizeof files); }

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

// Between syncs files only grow, so each step leaves a disk where no size reaches past its
// chain: new data sits in clusters the disk's FAT calls free, new chains are lost clusters
// until their entries point at them, a longer chain is a tail beyond its file's size. Any
// failure costs at most lost clusters. A file whose data does not get there goes back to
// its entry before the FAT is written, so that nothing it lost is ever part of a chain; a
// failed FAT write costs every growing file its growth, since their entries must not follow
// it; a failed entry is followed by the FAT once more, freeing the chain it no longer holds.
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

}  // namespace fat
