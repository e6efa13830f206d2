// A way of showing the virtual PC to the user: headless, or in a window.
#pragma once
#include <memory>

#include "platform/vpc/virtual_pc.h"

namespace vpc {

class Frontend {
public:
    virtual ~Frontend() = default;
    // Runs the program on the card; returns its exit status.
    virtual int Run(const Card& card, const Options& options, ProgramEntry program) = 0;
};

// Virtual clock, keys from the script, screenshots at every timed wait.
std::unique_ptr<Frontend> MakeHeadlessFrontend();

// An SDL window on the real clock, keys from the keyboard; scale 0 fits the
// desktop. Null, with the reason, when no window can open.
std::unique_ptr<Frontend> MakeWindowFrontend(int scale, std::string& error);

}  // namespace vpc
