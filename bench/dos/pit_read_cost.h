// What timing an interval with two PitNow() calls adds to it by the calls themselves.
#pragma once
#include <stdint.h>

uint32_t PitReadCost();
