// The DOS functions the two programs call, served on the FAT12 boot disk.
#pragma once
#include <stdint.h>
#include "kit/bytes.h"

// What the INT 21h entry saved: the caller's registers and IRET frame, as they
// lie on its stack. DosCall changes them; the entry puts them back.
struct DosFrame {
    uint16_t es, ds;
    uint32_t edi, esi, ebp, esp, ebx, edx, ecx, eax;
    uint16_t ip, cs, flags;
};
static_assert(__builtin_offsetof(DosFrame, flags) + 2 == 42, "loader_start.S copies 21 words");

extern "C" DosFrame dosFrame;
extern "C" void DosCall();

// A file the programs wrote, by the name they gave it.
constexpr uint16_t WRITTEN_NAME_MAX = 32;
struct WrittenFile {
    char name[WRITTEN_NAME_MAX + 1];
};
constexpr uint16_t MAX_WRITTEN_FILES = 8;

// Forgets what the programs wrote and printed so far.
void ResetDosSession();
uint16_t WrittenFileCount();
const WrittenFile& WrittenFileAt(uint16_t i);
// The last complete line a program wrote to standard output, without CR LF.
Bytes LastOutputLine();
