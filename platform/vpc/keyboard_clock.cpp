// The clock and keyboard: virtual time moves one hundredth per keyboard poll, keys come from the script.
#include <cstdio>
#include <utility>

#include "platform/vpc/machine.h"
#include "platform/pc.h"

namespace vpc {

namespace {

void deliverDueScriptKeys() {
    Machine& m = machine();
    while (m.nextScriptKey < m.script.size() && m.script[m.nextScriptKey].hundredths <= m.elapsed) {
        const ScriptKey& k = m.script[m.nextScriptKey++];
        m.keyBuffer.push_back({k.ascii, k.scan});
    }
}

// No program wait lasts longer than 30 s, so a wait twice that long with
// the script used up would never end.
void endWhenNoKeyCanCome() {
    const Machine& m = machine();
    if (m.nextScriptKey < m.script.size() || !m.keyBuffer.empty() || m.options.pollHook) return;
    if (m.elapsed - m.waitStart < kNoKeyLimit) return;
    std::fprintf(stderr, "pixmora: the key script is used up and the program has waited %u s for a key; "
                         "no key can come any more\n", kNoKeyLimit / 100);
    throw ProgramExit{kExitNoKeys};
}

}  // namespace

void resetKeyboard(std::vector<ScriptKey> script) {
    Machine& m = machine();
    m.elapsed = 0;
    m.script = std::move(script);
    m.nextScriptKey = 0;
    m.keyBuffer.clear();
    m.waitStart = 0;
    m.timedWaits.clear();
}

uint32_t clockHundredths() {
    Machine& m = machine();
    if (m.options.realClock) m.elapsed = m.options.realClock();
    return (m.options.clockStart + m.elapsed) % kHundredthsPerDay;
}

void pushKey(uint8_t ascii, uint8_t scan) { machine().keyBuffer.push_back({ascii, scan}); }

const std::vector<uint32_t>& timedWaitStartTimes() { return machine().timedWaits; }

}  // namespace vpc

namespace pc {

ClockTime timeOfDay() {
    uint32_t t = vpc::clockHundredths();
    return {static_cast<uint8_t>(t / 360000), static_cast<uint8_t>(t / 6000 % 60),
            static_cast<uint8_t>(t / 100 % 60), static_cast<uint8_t>(t % 100)};
}

uint8_t keyRead(uint8_t key[2]) {
    vpc::Machine& m = vpc::machine();
    if (m.options.realClock)
        m.elapsed = m.options.realClock();
    else
        ++m.elapsed;
    if (m.options.pollHook) m.options.pollHook();
    vpc::deliverDueScriptKeys();
    if (m.keyBuffer.empty()) {
        vpc::endWhenNoKeyCanCome();
        return 0;
    }
    std::array<uint8_t, 2> k = m.keyBuffer.front();
    m.keyBuffer.pop_front();
    m.waitStart = m.elapsed;
    key[0] = k[0];
    key[1] = k[1];
    return k[0] == 0 ? 2 : 1;
}

// The virtual clock moves with each keyboard poll: there is no interrupt to wait for.
void idle() {}

void timedWaitStarts() {
    vpc::Machine& m = vpc::machine();
    m.waitStart = m.elapsed;
    m.timedWaits.push_back(m.elapsed);
    if (!m.options.shotsDir.empty() && m.textColumns == 0) vpc::writeShot();
}

}  // namespace pc
