// The screen window stores of the seam on DOS: GS holds A000h, so a store is one instruction.
#pragma once
#include <stdint.h>

#include "platform/dos/segment_fill.h"

namespace pc {

// Start-up sets GS to A000h and IntCall puts it back after every interrupt;
// nothing else in the program touches GS (GCC's code never does).

// at < 65536, in a 32-bit register so that any register can address.
[[gnu::always_inline]] inline void WindowStoreAt(uint32_t at, uint8_t value) {
    asm volatile("movb %[value], %%gs:(%[at])" : : [value] "q"(value), [at] "r"(at) : "memory");
}

[[gnu::always_inline]] inline void WindowPut(uint16_t off, uint8_t value) { WindowStoreAt(off, value); }

// Short runs store byte by byte; longer ones go by string stores.
[[gnu::always_inline]] inline void WindowFill(uint16_t off, uint8_t value, uint16_t len) {
    if (len < 8) {
        for (uint32_t at = off, end = at + len; at != end; ++at) WindowStoreAt(at, value);
        return;
    }
    FillSegment(WINDOW_SEGMENT, off, value, len);
}

}  // namespace pc

#include "platform/dos/glyph_rows.h"
