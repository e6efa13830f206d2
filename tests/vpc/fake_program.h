// The body of the stand-in program that vpc::runProgram starts.
#pragma once
#include <functional>

extern std::function<void()> fakeProgram;
