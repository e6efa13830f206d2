// The card report (VBEINFO.TXT) of a card profile, as the host program prints it.
#pragma once
#include <string>

#include "platform/host/virtual_pc.h"

namespace vpc {

// The bytes VBEDUMP.COM writes as VBEINFO.TXT for the same capture; for a
// card without VBE the line VBEDUMP.COM prints there.
std::string cardReport(const Card& card);

}  // namespace vpc
