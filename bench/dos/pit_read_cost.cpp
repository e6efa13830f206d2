// What timing an interval with two PitNow() calls adds to it by the calls themselves.
#include "bench/dos/pit_read_cost.h"

#include "kit/pit_clock.h"

uint32_t PitReadCost() {
    constexpr uint16_t ROUNDS = 256;
    uint32_t start = PitNow();
    for (uint16_t i = 0; i < ROUNDS; ++i) PitNow();
    return (PitNow() - start) / ROUNDS;
}
