// Timed key input: the next key, or a time-out while the automatic run is on.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

struct Key {
    uint8_t len;
    uint8_t bytes[2];
    Bytes Text() const { return Bytes(bytes, len); }
};

extern const Bytes TIMEOUT_KEY;  // "-1"

Key WaitKeyTimed();
