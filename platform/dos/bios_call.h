// One way into the BIOS, DOS and the mouse driver: a software interrupt with a register set.
#pragma once
#include <stdint.h>

#include "platform/dos/own_segment.h"
#include "platform/pc.h"

// The seam's register set is the one the assembly loads and stores.
using IntRegs = pc::Regs;
static_assert(sizeof(IntRegs) == 20, "register_moves.h knows this layout");
static_assert(__builtin_offsetof(IntRegs, flags) == 16 && __builtin_offsetof(IntRegs, cxHigh) == 18,
              "register_moves.h knows this layout");

constexpr uint16_t FLAG_CARRY = 0x0001;
constexpr uint16_t FLAG_ZERO = 0x0040;

// INT number with r loaded into the registers (DS is ours); r receives the
// registers and flags the handler returns.
extern "C" void IntCall(uint8_t number, IntRegs& r);
// A far call of target (segment in the high word) with r as for IntCall.
extern "C" bool FarCall(uint32_t target, IntRegs& r);
