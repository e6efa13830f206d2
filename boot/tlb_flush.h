// A flush of the emulated address translations before each BIOS disk call.
#pragma once

// Learns once whether the CPU has CR0.WP (a 486 or later).
void SetupTlbFlush();
// QEMU's TCG keeps its translations of guest addresses when the CPU enters
// SMM from real mode. On q35, SeaBIOS reaches its 32-bit disk drivers (AHCI,
// USB, ...) through an SMI, and its SMM handler sits at A8000h, behind the
// VGA window: a translation of that page left by a program's drawing makes
// the handler run the picture's bytes. Changing CR0.WP makes QEMU drop them
// all; a real CPU in real mode loses nothing by it.
void FlushTlb();
