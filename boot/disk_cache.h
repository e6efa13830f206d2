// The read and write cache of whole tracks in conventional memory above the programs.
#pragma once
#include <stdint.h>

namespace disk {

// Tracks of sectorsPerTrack sectors between the segments from and to; none
// crosses a 64 KB boundary. Returns the number of tracks it holds.
uint16_t SetupCache(uint16_t sectorsPerTrack, uint16_t from, uint16_t to);

}  // namespace disk
