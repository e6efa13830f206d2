// Fuzz target: any text as a key script and as a --clock time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/vpc/virtual_pc.h"

namespace {

// Larger inputs return -1, which tells libFuzzer to keep them out of the corpus.
constexpr size_t LARGEST_INPUT = 64 * 1024;
// A day in hundredths of a second: 24 hours of 60 * 60 * 100.
constexpr uint32_t DAY = 24u * 360000u;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "key script fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > LARGEST_INPUT) return -1;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Refusing a script is a valid result; an exception of another type escapes and ends the run
    // as a crash.
    try {
        uint32_t last = 0;
        for (const vpc::ScriptKey& key : vpc::ParseKeyScript(text)) {
            // Keys may share a time, but times must not go back.
            if (key.hundredths < last) Fail("a key comes before the one typed ahead of it");
            if (key.hundredths > DAY) Fail("a key comes later than a day");
            if (key.ascii == 0 && key.scan == 0) Fail("a key is neither a character nor an extended key");
            last = key.hundredths;
        }
    } catch (const vpc::KeyScriptError& e) {
        if (e.message.empty()) Fail("a refused script has no message");
    }
    // Starts at the first invalid value, so a success that stores no time is caught too.
    uint32_t hundredths = DAY;
    if (vpc::ParseClock(text, hundredths) && hundredths >= DAY) Fail("a clock time past midnight");
    return 0;
}
