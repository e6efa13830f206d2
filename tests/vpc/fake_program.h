// A stand-in program for vpc::RunProgram: each test says what it does on the virtual PC.
#pragma once
#include <functional>

#include "platform/vpc/virtual_pc.h"

// Runs body as the program on a fresh machine (status 0 should it return) and returns the
// exit status, as vpc::RunProgram does.
int RunFakeProgram(const vpc::Card& card, const vpc::Options& options, std::function<void()> body);
