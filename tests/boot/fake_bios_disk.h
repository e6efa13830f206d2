// The boot disk on the host: an image in memory behind the loader's INT 13h layer,
// and the conventional memory the track cache lives in.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

namespace fake_disk {

struct Disk {
    std::vector<uint8_t> image;
    bool writeProtected = false;
    std::set<uint32_t> badSectors;  // fail every read or write that touches them
    // Sectors written before the disk stops taking writes (a pulled stick, a power cut): the
    // call that reaches the limit writes the sectors before it and fails. Negative: no limit.
    long sectorWritesLeft = -1;
    std::set<uint32_t> writtenSectors;
    unsigned reads = 0, writes = 0;  // INT 13h calls
};

// The disk the next bios_disk calls reach; its geometry is 18 sectors a track.
void Attach(Disk& disk);

}  // namespace fake_disk
