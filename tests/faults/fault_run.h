// A whole program run under a fault: code fonts in a scratch directory, the fault, what came of it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vpc/virtual_pc.h"

namespace faults {

// The menu, G for the mode list, Esc for the photo, Esc at its notice, Esc at the menu.
constexpr const char* PHOTO_KEYS = "G,Esc,Esc,Esc";
constexpr uintmax_t PHOTO_BYTES = 54 + 1024 + 640 * 480;

struct Outcome {
    int status = -1;
    std::string text;                  // what the program wrote in text mode
    int textColumns = 0;               // at the end: 80 once text mode is back
    std::vector<vpc::Screen> screens;  // at the start of every timed wait
    std::string dir;                   // the DOS directory
    bool SawNotice() const;            // the photo notice window was shown
    std::string Photo() const;         // schirm.bmp as it was left
};

// The photo in dir, its name matched regardless of case as DOS does; dir/schirm.bmp when there is none.
std::string PhotoPath(const std::string& dir);

// prepare changes the directory before the run; inject runs on the fresh
// machine at the first keyboard poll (the fault injections of the virtual PC
// are reset with it).
Outcome RunUnderFault(const vpc::Card& card, const std::string& keys,
                      std::function<void(const std::string&)> prepare = {}, std::function<void()> inject = {});

}  // namespace faults
