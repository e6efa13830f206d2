// The clock and keyboard: virtual time moves one hundredth per keyboard poll, keys come from the script.
#include <cstdio>
#include <utility>

#include "platform/pc.h"
#include "platform/vpc/machine.h"

namespace vpc {

namespace {

void DeliverDueScriptKeys() {
    Machine& m = TheMachine();
    while (m.nextScriptKey < m.script.size() && m.script[m.nextScriptKey].hundredths <= m.elapsed) {
        const ScriptKey& k = m.script[m.nextScriptKey++];
        m.keyBuffer.push_back({k.ascii, k.scan});
    }
}

// No program wait lasts longer than 30 s, so a wait twice that long with
// the script used up would never end.
void EndWhenNoKeyCanCome() {
    const Machine& m = TheMachine();
    if (m.nextScriptKey < m.script.size() || !m.keyBuffer.empty() || m.options.pollHook) return;
    if (m.elapsed - m.waitStart < NO_KEY_LIMIT) return;
    std::fprintf(stderr,
                 "pixmora: the key script is used up and the program has waited %u s for a key; "
                 "no key can come any more\n",
                 NO_KEY_LIMIT / 100);
    throw ProgramExit{EXIT_NO_KEYS};
}

}  // namespace

void ResetKeyboard(std::vector<ScriptKey> script) {
    Machine& m = TheMachine();
    m.elapsed = 0;
    m.script = std::move(script);
    m.nextScriptKey = 0;
    m.keyBuffer.clear();
    m.waitStart = 0;
    m.timedWaits.clear();
}

uint32_t ClockHundredths() {
    Machine& m = TheMachine();
    if (m.options.realClock) m.elapsed = m.options.realClock();
    return (m.options.clockStart + m.elapsed) % HUNDREDTHS_PER_DAY;
}

void PushKey(uint8_t ascii, uint8_t scan) { TheMachine().keyBuffer.push_back({ascii, scan}); }

const std::vector<uint32_t>& TimedWaitStartTimes() { return TheMachine().timedWaits; }

}  // namespace vpc

namespace pc {

ClockTime TimeOfDay() {
    uint32_t t = vpc::ClockHundredths();
    return {static_cast<uint8_t>(t / 360000), static_cast<uint8_t>(t / 6000 % 60), static_cast<uint8_t>(t / 100 % 60),
            static_cast<uint8_t>(t % 100)};
}

uint8_t KeyRead(uint8_t key[2]) {
    vpc::Machine& m = vpc::TheMachine();
    if (m.options.realClock) m.elapsed = m.options.realClock();
    else ++m.elapsed;
    if (m.options.pollHook) m.options.pollHook();
    vpc::DeliverDueScriptKeys();
    if (m.keyBuffer.empty()) {
        vpc::EndWhenNoKeyCanCome();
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
void Idle() {}

void TimedWaitStarts() {
    vpc::Machine& m = vpc::TheMachine();
    m.waitStart = m.elapsed;
    m.timedWaits.push_back(m.elapsed);
    if (!m.options.shotsDir.empty() && m.textColumns == 0) vpc::WriteShot();
}

}  // namespace pc
