// What the loader's DOS calls reach besides the disk, on the host: the screen, the clock and
// the end of a program.
#pragma once
#include <cstdint>
#include <string>

namespace fake_machine {

// A blank screen and the clock at midnight.
void Reset();
const std::string& Screen();        // what ConsoleWrite showed since Reset
void SetBiosTicks(uint32_t ticks);  // what INT 1Ah function 00h answers from now on

// EndProgram(status) throws this: the program ended through DOS.
struct ProgramEnded {
    uint8_t status;
};

}  // namespace fake_machine
