// The options of the host program.
#pragma once
#include <string>

#include "platform/vpc/virtual_pc.h"

namespace vpc {

struct CommandLine {
    bool help = false;
    bool headless = false;
    bool report = false;     // print the card report instead of running
    bool listCards = false;  // print the names of the built-in cards instead of running
    bool testModes = false;  // print VBEDUMP's mode test of the card instead of running
    int scale = 0;           // the window's enlargement; 0 fits the desktop
    std::string card = "default";
    bool dosDirGiven = false;  // --dir; otherwise ChooseDosDirectory decides
    Options options;
};

// Fills line from argv; false with a message for the user on a usage error.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line, std::string& error);
extern const char* const USAGE;

}  // namespace vpc
