// The read and write cache of whole tracks in conventional memory above the programs.
#include "boot/disk_cache.h"

#include "boot/bios_disk.h"
#include "boot/sector_device.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t MAX_TRACKS = 96;
constexpr uint16_t MAX_SECTORS_PER_TRACK = 63;
constexpr uint16_t NO_TRACK = 0xFFFF;
enum : uint8_t { VALID = 1, DIRTY = 2 };

struct Track {
    uint16_t number;  // track on the disk, or NO_TRACK
    uint16_t segment;
    uint32_t lastUse;
    uint8_t state[MAX_SECTORS_PER_TRACK];
    uint8_t owner[MAX_SECTORS_PER_TRACK];  // of a dirty sector
};

Track tracks[MAX_TRACKS];
uint16_t trackCount;
uint16_t perTrack;
uint32_t useClock;
uint16_t failed[disk::MAX_OWNERS];  // the first write error of each owner since its flush
constexpr uint8_t EVERY_OWNER = 0xFF;

uint16_t ParagraphsPerTrack() { return static_cast<uint16_t>(perTrack * (disk::SECTOR_SIZE / 16)); }

// Runs of dirty sectors of one owner go out in one call each (of every owner when
// owner is EVERY_OWNER). A run that fails is dropped and noted as its owner's failure.
void WriteBack(Track& t, uint8_t owner) {
    for (uint16_t s = 0; s < perTrack;) {
        uint8_t who = t.owner[s];
        if (!(t.state[s] & DIRTY) || (owner != EVERY_OWNER && who != owner)) {
            ++s;
            continue;
        }
        uint16_t end = s;
        while (end < perTrack && (t.state[end] & DIRTY) && t.owner[end] == who) ++end;
        uint32_t first = uint32_t(t.number) * perTrack + s;
        uint16_t seg = static_cast<uint16_t>(t.segment + s * (disk::SECTOR_SIZE / 16));
        uint16_t error = bios_disk::Write(first, static_cast<uint8_t>(end - s), seg);
        for (uint16_t k = s; k < end; ++k) t.state[k] = error ? 0 : VALID;
        if (error && !failed[who]) failed[who] = error;
        s = end;
    }
}

// The cached track, or the least recently used one emptied for it.
void TrackFor(uint16_t number, Track*& out) {
    Track* victim = &tracks[0];
    for (uint16_t i = 0; i < trackCount; ++i) {
        Track& t = tracks[i];
        if (t.number == number) {
            t.lastUse = ++useClock;
            out = &t;
            return;
        }
        if (t.number == NO_TRACK || (victim->number != NO_TRACK && t.lastUse < victim->lastUse)) victim = &t;
    }
    WriteBack(*victim, EVERY_OWNER);
    victim->number = number;
    victim->lastUse = ++useClock;
    for (uint16_t s = 0; s < perTrack; ++s) victim->state[s] = 0;
    out = victim;
}

// A whole track in one read when nothing in it waits to be written (one turn
// of a floppy), else the one sector.
uint16_t Load(Track& t, uint16_t s) {
    bool dirty = false;
    for (uint16_t k = 0; k < perTrack; ++k) dirty = dirty || (t.state[k] & DIRTY);
    uint32_t first = uint32_t(t.number) * perTrack;
    if (!dirty && bios_disk::Read(first, static_cast<uint8_t>(perTrack), t.segment) == 0) {
        for (uint16_t k = 0; k < perTrack; ++k) t.state[k] = VALID;
        return 0;
    }
    uint16_t seg = static_cast<uint16_t>(t.segment + s * (disk::SECTOR_SIZE / 16));
    if (uint16_t error = bios_disk::Read(first + s, 1, seg)) return error;
    t.state[s] |= VALID;
    return 0;
}

}  // namespace

namespace disk {

uint16_t SetupCache(uint16_t sectorsPerTrack, uint16_t from, uint16_t to) {
    perTrack = sectorsPerTrack;
    trackCount = 0;
    for (uint16_t& error : failed) error = 0;
    uint16_t size = ParagraphsPerTrack();
    uint32_t seg = from;
    while (trackCount < MAX_TRACKS) {
        // Start again at the next 64 KB boundary rather than cross it.
        if ((seg & 0xFFF) + size > 0x1000) seg = (seg + 0x1000) & 0xF000;
        if (seg + size > to) break;
        tracks[trackCount] = Track{NO_TRACK, static_cast<uint16_t>(seg), 0, {}, {}};
        ++trackCount;
        seg += size;
    }
    return trackCount;
}

uint16_t Read(uint32_t sector, uint16_t offset, void* dst, uint16_t len) {
    Track* t;
    TrackFor(static_cast<uint16_t>(sector / perTrack), t);
    uint16_t s = static_cast<uint16_t>(sector % perTrack);
    if (!(t->state[s] & VALID)) {
        if (uint16_t error = Load(*t, s)) return error;
    }
    pc::FarRead(t->segment, static_cast<uint16_t>(s * SECTOR_SIZE + offset), dst, len);
    return 0;
}

uint16_t Write(uint32_t sector, uint16_t offset, const void* src, uint16_t len, bool fresh, uint8_t owner) {
    Track* t;
    TrackFor(static_cast<uint16_t>(sector / perTrack), t);
    uint16_t s = static_cast<uint16_t>(sector % perTrack);
    uint16_t at = static_cast<uint16_t>(s * SECTOR_SIZE);
    if (!(t->state[s] & VALID)) {
        if (fresh) {
            pc::FarFill(t->segment, at, 0, SECTOR_SIZE);
        } else if (offset != 0 || len != SECTOR_SIZE) {
            if (uint16_t error = Load(*t, s)) return error;
        }
    }
    pc::FarWrite(t->segment, static_cast<uint16_t>(at + offset), src, len);
    t->state[s] = VALID | DIRTY;
    t->owner[s] = owner;
    return 0;
}

uint16_t Flush(uint8_t owner) {
    for (uint16_t i = 0; i < trackCount; ++i) WriteBack(tracks[i], owner);
    uint16_t error = failed[owner];
    failed[owner] = 0;
    return error;
}

}  // namespace disk
