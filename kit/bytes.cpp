// Byte string comparison.
#include "kit/bytes.h"

bool SameBytes(Bytes a, Bytes b) {
    // Equal lengths let one bound serve both strings below.
    if (a.len != b.len) return false;
    for (uint16_t i = 0; i < a.len; ++i)
        if (a.At(i) != b.At(i)) return false;
    return true;
}
