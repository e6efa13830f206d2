// The card report (VBEINFO.TXT) of a card profile, as the host program prints it.
#pragma once
#include <string>

#include "platform/vpc/virtual_pc.h"
#include "vbedump/card_report.h"

namespace vpc {

// The bytes VBEDUMP.COM writes as VBEINFO.TXT for the same capture; for a
// card without VBE the line VBEDUMP.COM prints there.
std::string CardReport(const Card& card);

// A card's modes in passes, as the dump tool's code reads them.
struct CardModes {
    const Card* card;
    size_t next;
};
ModeSource CardModeSource(CardModes& modes);
// A TextSink's write into the std::string its context points at.
void AppendText(void* context, const char* text, uint16_t len);

// VBETEST.TXT as VBEDUMP /TEST writes it for this card, run on a fresh
// machine with these options (keys, shots); *status gets 0, or 1 without VBE.
std::string ModeTestTextOf(const Card& card, const Options& options, int* status);

}  // namespace vpc
