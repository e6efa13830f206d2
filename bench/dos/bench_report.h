// BENCH.TXT: one line per measured case, written at the end and shown on screen.
#pragma once
#include <stdint.h>

// name draws pit stores excluded: PIT counts for all draws, screen bytes
// stored by one draw, PIT counts inside BIOS and file calls of one draw.
void ReportLine(const char* name, uint16_t draws, uint32_t pit, uint32_t stores, uint32_t excluded);
// Writes BENCH.TXT and prints it (in text mode).
void WriteBenchReport();
