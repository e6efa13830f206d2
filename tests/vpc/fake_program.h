// A stand-in program for vpc::RunProgram: each test says what it does on the virtual PC.
#pragma once
#include <functional>

extern std::function<void()> fakeProgram;

// Runs fakeProgram, then exits with status 0.
[[noreturn]] void FakeProgram();
