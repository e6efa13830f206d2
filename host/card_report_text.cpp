// The card report (VBEINFO.TXT) of a card profile, as the host program prints it.
#include "host/card_report_text.h"

#include <algorithm>
#include <memory>

#include "platform/capture/capture_trailer.h"
#include "vbedump/card_report.h"

namespace vpc {

namespace {

void RewindModes(void* context) { static_cast<CardModes*>(context)->next = 0; }

// Only a successful call advances next, so at the end of the list further calls keep returning
// false, with number and info untouched, until RewindModes.
bool NextMode(void* context, uint16_t& number, uint8_t info[256]) {
    CardModes& m = *static_cast<CardModes*>(context);
    if (m.next >= m.card->modes.size()) return false;
    const CardMode& mode = m.card->modes[m.next++];
    number = mode.number;
    std::copy(mode.info.begin(), mode.info.end(), info);
    return true;
}

}  // namespace

// The source keeps a pointer to modes, which must therefore outlive it.
ModeSource CardModeSource(CardModes& modes) { return ModeSource{&modes, RewindModes, NextMode}; }

void AppendText(void* context, const char* text, uint16_t len) {
    static_cast<std::string*>(context)->append(text, len);
}

std::string CardReport(const Card& card) {
    if (!card.hasVbe) return "VESA not supported\r\n";
    CardModes modes{&card, 0};
    std::string text;
    auto trailer = std::make_unique<CaptureTrailer>();
    // A trailer that is absent or does not parse becomes a null pointer below, so the contents of
    // a failed parse never reach the report.
    bool trailing = !card.trailer.empty() &&
                    ParseTrailer(card.trailer.data(), static_cast<uint32_t>(card.trailer.size()), *trailer);
    // The source and the sink point at the locals modes and text; AppendText builds the result
    // during this call.
    WriteCardReport(card.controller.data(), CardModeSource(modes), TextSink{&text, AppendText},
                    trailing ? trailer.get() : nullptr);
    return text;
}

}  // namespace vpc
