// BENCH.TXT and PROBE.TXT: one line per measured case, written at the end and shown on screen.
#pragma once
#include <stdint.h>

// "name kind draws pit bytes": kind draw (the case's own drawing), mov or
// stosd (its floors), bios (the time inside BIOS and file calls); PIT counts
// for all draws; bytes the floor stored (0 for the others).
void ReportLine(const char* name, const char* kind, uint16_t draws, uint32_t pit, uint32_t bytes);
// Writes the file and prints it (in text mode).
void WriteBenchReport(const char* file);
