// The read and write cache of whole tracks in conventional memory above the programs.
#include "boot/disk_cache.h"

#include "boot/bios_disk.h"
#include "boot/sector_device.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t kMaxTracks = 96;
constexpr uint16_t kMaxSectorsPerTrack = 63;
constexpr uint16_t kNoTrack = 0xFFFF;
enum : uint8_t { kValid = 1, kDirty = 2 };

struct Track {
    uint16_t number;  // track on the disk, or kNoTrack
    uint16_t segment;
    uint32_t lastUse;
    uint8_t state[kMaxSectorsPerTrack];
    uint8_t owner[kMaxSectorsPerTrack];  // of a dirty sector
};

Track tracks[kMaxTracks];
uint16_t trackCount;
uint16_t perTrack;
uint32_t useClock;
uint16_t failed[disk::kMaxOwners];  // the first write error of each owner since its flush
constexpr uint8_t kEveryOwner = 0xFF;

uint16_t paragraphsPerTrack() { return static_cast<uint16_t>(perTrack * (disk::kSectorSize / 16)); }

// Runs of dirty sectors of one owner go out in one call each (of every owner when
// owner is kEveryOwner). A run that fails is dropped and noted as its owner's failure.
void writeBack(Track& t, uint8_t owner) {
    for (uint16_t s = 0; s < perTrack;) {
        uint8_t who = t.owner[s];
        if (!(t.state[s] & kDirty) || (owner != kEveryOwner && who != owner)) {
            ++s;
            continue;
        }
        uint16_t end = s;
        while (end < perTrack && (t.state[end] & kDirty) && t.owner[end] == who) ++end;
        uint32_t first = uint32_t(t.number) * perTrack + s;
        uint16_t seg = static_cast<uint16_t>(t.segment + s * (disk::kSectorSize / 16));
        uint16_t error = bios_disk::write(first, static_cast<uint8_t>(end - s), seg);
        for (uint16_t k = s; k < end; ++k) t.state[k] = error ? 0 : kValid;
        if (error && !failed[who]) failed[who] = error;
        s = end;
    }
}

// The cached track, or the least recently used one emptied for it.
void trackFor(uint16_t number, Track*& out) {
    Track* victim = &tracks[0];
    for (uint16_t i = 0; i < trackCount; ++i) {
        Track& t = tracks[i];
        if (t.number == number) {
            t.lastUse = ++useClock;
            out = &t;
            return;
        }
        if (t.number == kNoTrack || (victim->number != kNoTrack && t.lastUse < victim->lastUse)) victim = &t;
    }
    writeBack(*victim, kEveryOwner);
    victim->number = number;
    victim->lastUse = ++useClock;
    for (uint16_t s = 0; s < perTrack; ++s) victim->state[s] = 0;
    out = victim;
}

// A whole track in one read when nothing in it waits to be written (one turn
// of a floppy), else the one sector.
uint16_t load(Track& t, uint16_t s) {
    bool dirty = false;
    for (uint16_t k = 0; k < perTrack; ++k) dirty = dirty || (t.state[k] & kDirty);
    uint32_t first = uint32_t(t.number) * perTrack;
    if (!dirty && bios_disk::read(first, static_cast<uint8_t>(perTrack), t.segment) == 0) {
        for (uint16_t k = 0; k < perTrack; ++k) t.state[k] = kValid;
        return 0;
    }
    uint16_t seg = static_cast<uint16_t>(t.segment + s * (disk::kSectorSize / 16));
    if (uint16_t error = bios_disk::read(first + s, 1, seg)) return error;
    t.state[s] |= kValid;
    return 0;
}

}  // namespace

namespace disk {

uint16_t setupCache(uint16_t sectorsPerTrack, uint16_t from, uint16_t to) {
    perTrack = sectorsPerTrack;
    trackCount = 0;
    for (uint16_t& error : failed) error = 0;
    uint16_t size = paragraphsPerTrack();
    uint32_t seg = from;
    while (trackCount < kMaxTracks) {
        // Start again at the next 64 KB boundary rather than cross it.
        if ((seg & 0xFFF) + size > 0x1000) seg = (seg + 0x1000) & 0xF000;
        if (seg + size > to) break;
        tracks[trackCount] = Track{kNoTrack, static_cast<uint16_t>(seg), 0, {}, {}};
        ++trackCount;
        seg += size;
    }
    return trackCount;
}

uint16_t read(uint32_t sector, uint16_t offset, void* dst, uint16_t len) {
    Track* t;
    trackFor(static_cast<uint16_t>(sector / perTrack), t);
    uint16_t s = static_cast<uint16_t>(sector % perTrack);
    if (!(t->state[s] & kValid)) {
        if (uint16_t error = load(*t, s)) return error;
    }
    pc::farRead(t->segment, static_cast<uint16_t>(s * kSectorSize + offset), dst, len);
    return 0;
}

uint16_t write(uint32_t sector, uint16_t offset, const void* src, uint16_t len, bool fresh, uint8_t owner) {
    Track* t;
    trackFor(static_cast<uint16_t>(sector / perTrack), t);
    uint16_t s = static_cast<uint16_t>(sector % perTrack);
    uint16_t at = static_cast<uint16_t>(s * kSectorSize);
    if (!(t->state[s] & kValid)) {
        if (fresh) {
            pc::farFill(t->segment, at, 0, kSectorSize);
        } else if (offset != 0 || len != kSectorSize) {
            if (uint16_t error = load(*t, s)) return error;
        }
    }
    pc::farWrite(t->segment, static_cast<uint16_t>(at + offset), src, len);
    t->state[s] = kValid | kDirty;
    t->owner[s] = owner;
    return 0;
}

uint16_t flush(uint8_t owner) {
    for (uint16_t i = 0; i < trackCount; ++i) writeBack(tracks[i], owner);
    uint16_t error = failed[owner];
    failed[owner] = 0;
    return error;
}

}  // namespace disk
