// The card report (VBEINFO.TXT) of a card profile, as the host program prints it.
#include "platform/host/card_report_text.h"

#include <algorithm>

#include "vbedump/card_report.h"

namespace vpc {

namespace {

// Hands WriteCardReport a card's controller block plus callbacks: modes come from a cursor over
// the card's list, text is appended to a string, and each callback recovers its state from the
// untyped context.
struct CardModes {
    const Card* card;
    size_t next;
};

void rewindModes(void* context) { static_cast<CardModes*>(context)->next = 0; }

// At the end of the list, number and info stay untouched.
bool nextMode(void* context, uint16_t& number, uint8_t info[256]) {
    CardModes& m = *static_cast<CardModes*>(context);
    if (m.next >= m.card->modes.size()) return false;
    const CardMode& mode = m.card->modes[m.next++];
    number = mode.number;
    std::copy(mode.info.begin(), mode.info.end(), info);
    return true;
}

void appendText(void* context, const char* text, uint16_t len) { static_cast<std::string*>(context)->append(text, len); }

}  // namespace

std::string cardReport(const Card& card) {
    if (!card.hasVbe) return "VESA not supported\r\n";
    // The callbacks reach both locals by pointer, valid only until this function returns.
    CardModes modes{&card, 0};
    std::string text;
    WriteCardReport(card.controller.data(), ModeSource{&modes, rewindModes, nextMode}, TextSink{&text, appendText});
    return text;
}

}  // namespace vpc
