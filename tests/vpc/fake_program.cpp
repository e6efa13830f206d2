// A stand-in for the core: each test says what the program does on the virtual PC.
#include "tests/vpc/fake_program.h"

#include "platform/pc.h"

std::function<void()> fakeProgram;

void FakeProgram() {
    if (fakeProgram) fakeProgram();
    pc::ExitProgram(0);
}
