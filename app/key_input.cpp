// Timed key input: the next key, or a time-out while the automatic run is on.
#include "app/key_input.h"

#include "app/settings.h"
#include "kit/clock.h"
#include "platform/pc.h"

const Bytes TIMEOUT_KEY = "-1";

Key WaitKeyTimed() {
    pc::TimedWaitStarts();
    uint32_t start = ClockNow();
    for (;;) {
        Key key = {};
        key.len = pc::KeyRead(key.bytes);
        if (ElapsedSince(start) >= KeyTimeout() && AutoRun() == 1) {
            key.len = 2;
            key.bytes[0] = '-';
            key.bytes[1] = '1';
        }
        if (key.len != 0) return key;
        pc::Idle();
    }
}
