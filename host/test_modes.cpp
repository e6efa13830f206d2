// pixmora --test-modes: VBEDUMP's mode test run on the virtual PC, its VBETEST.TXT as text.
#include <algorithm>

#include "host/card_report_text.h"
#include "platform/capture/capture_trailer.h"
#include "vbedump/mode_test.h"
#include "vbedump/mode_test_text.h"

namespace vpc {

namespace {

void PutVerdict(void* context, const ModeVerdict& verdict) {
    PutVerdictText(*static_cast<ModeTestText*>(context), verdict);
}

// A sink takes a 16-bit length, so longer text goes out in pieces of at most 0x8000 bytes: 70000
// bytes become 32768, 32768 and 4464. Empty text writes nothing.
void CopyText(void* context, const TextSink& out) {
    const std::string& text = *static_cast<const std::string*>(context);
    for (size_t at = 0; at < text.size(); at += 0x8000)
        out.write(out.context, text.data() + at, static_cast<uint16_t>(std::min<size_t>(0x8000, text.size() - at)));
}

}  // namespace

std::string ModeTestTextOf(const Card& card, const Options& options, int* status) {
    *status = 0;
    // This returns before Reset, so the virtual PC is left untouched for a card without VBE.
    if (!card.hasVbe) {
        *status = 1;
        return "VESA not supported\r\n";
    }
    Options quiet = options;
    quiet.echoText = false;
    Reset(card, quiet);
    std::string lines, warnings, text;
    // The sinks hold the addresses of lines and warnings, so both strings must outlive test. They
    // are gathered separately because WriteModeTestFile takes them as two sources, after the tests
    // have filled them.
    ModeTestText test =
        StartModeTestText(card.controller.data(), TextSink{&lines, AppendText}, TextSink{&warnings, AppendText});
    CardModes modes{&card, 0};
    RunModeTests(card.controller.data(), CardModeSource(modes), VerdictSink{&test, PutVerdict});
    WriteModeTestFile(card.controller.data(), test, TextCopy{&lines, CopyText}, TextCopy{&warnings, CopyText},
                      TextSink{&text, AppendText});
    return text;
}

}  // namespace vpc
