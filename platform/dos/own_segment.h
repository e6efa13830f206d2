// The .COM's one segment and offsets into it: code, data, stack and the DS of every call.
#pragma once
#include <stdint.h>

inline uint16_t OwnSegment() {
    uint16_t seg;
    asm("movw %%cs, %0" : "=r"(seg));
    return seg;
}

// The offset of a pointer into the own segment.
inline uint16_t OffsetOf(const volatile void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }
