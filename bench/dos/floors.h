// The floors a screen's stores are held against on DOS, written straight in machine code.
#pragma once
#include <stdint.h>

// The whole 640 x 480 x 8 screen by rep stosd, through the same banks as the kit.
void FillScreenRepStosd(uint8_t colour);
// 65536 single byte stores into the A000h window, no calls in between.
void SingleStoresRaw(uint8_t colour);
