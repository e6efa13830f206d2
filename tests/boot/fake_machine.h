// What the loader's DOS calls reach besides the disk, on the host: the screen, the clock and
// the end of a program.
#pragma once
#include <cstdint>
#include <string>

namespace fake_machine {

extern std::string screen;  // what ConsoleWrite showed
extern uint32_t biosTicks;  // what INT 1Ah function 00h answers

// EndProgram(status) throws this: the program ended through DOS.
struct ProgramEnded {
    uint8_t status;
};

}  // namespace fake_machine
