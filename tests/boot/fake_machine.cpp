// ConsoleWrite, DebugLine, BiosTicks, the file time stamps and EndProgram on the host.
#include "tests/boot/fake_machine.h"

#include "boot/bios_clock.h"
#include "boot/console.h"
#include "boot/fat12.h"

namespace {
std::string screen;
uint32_t biosTicks;
}  // namespace

namespace fake_machine {
void Reset() {
    screen.clear();
    biosTicks = 0;
}
const std::string& Screen() { return screen; }
void SetBiosTicks(uint32_t ticks) { biosTicks = ticks; }
}  // namespace fake_machine

void ConsoleWrite(Bytes text) { screen.append(text.data, text.len); }
void DebugLine(Bytes) {}
uint32_t BiosTicks() { return biosTicks; }
uint32_t fat::Timestamp() { return uint32_t(46 << 9 | 12 << 5 | 24) << 16 | (18 << 11 | 30 << 5); }

extern "C" [[noreturn]] void EndProgram(uint8_t status) { throw fake_machine::ProgramEnded{status}; }
