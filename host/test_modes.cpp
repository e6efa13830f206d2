// pixmora --test-modes: VBEDUMP's mode test run on the virtual PC, its VBETEST.TXT as text.
#include <memory>

#include "host/card_report_text.h"
#include "platform/capture/capture_trailer.h"
#include "vbedump/mode_test.h"
#include "vbedump/mode_test_text.h"

namespace vpc {

namespace {

void keepVerdict(void* context, const ModeVerdict& verdict) {
    CaptureTrailer& t = *static_cast<CaptureTrailer*>(context);
    if (t.count < kMostVerdicts) {
        t.verdicts[t.count++] = verdict;
    } else {
        t.flags |= kTrailerVerdictsCut;
    }
}

}  // namespace

std::string modeTestText(const Card& card, const Options& options, int* status) {
    *status = 0;
    if (!card.hasVbe) {
        *status = 1;
        return "VESA not supported\r\n";
    }
    Options quiet = options;
    quiet.echoText = false;
    reset(card, quiet);
    auto trailer = std::make_unique<CaptureTrailer>();
    trailer->flags = kTrailerTested;
    CardModes modes{&card, 0};
    if (!RunModeTests(card.controller.data(), cardModeSource(modes), VerdictSink{trailer.get(), keepVerdict}))
        trailer->flags |= kTrailerEscaped;
    std::string text;
    WriteModeTestFile(card.controller.data(), *trailer, TextSink{&text, appendText});
    return text;
}

}  // namespace vpc
