// A stand-in for the core: each test says what the program does on the virtual PC.
#include "tests/vpc/fake_program.h"

#include "platform/pc.h"

namespace {

std::function<void()> programBody;

[[noreturn]] void FakeProgram() {
    if (programBody) programBody();
    pc::ExitProgram(0);
}

}  // namespace

int RunFakeProgram(const vpc::Card& card, const vpc::Options& options, std::function<void()> body) {
    programBody = std::move(body);
    int status = vpc::RunProgram(card, options, FakeProgram);
    programBody = nullptr;
    return status;
}
