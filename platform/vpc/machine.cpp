// The one virtual PC: a fresh machine for each run, and a run of the program on it.
#include <algorithm>
#include <utility>

#include "platform/vpc/machine.h"
#include "platform/pc.h"

namespace vpc {

Machine& machine() {
    static Machine m;
    return m;
}

void reset(const Card& card, const Options& options) {
    std::vector<ScriptKey> script = parseKeyScript(options.keys);
    Machine& m = machine();
    resetFiles();
    m.card = card;
    m.options = options;
    resetMemory();
    installControllerCopy();
    resetVideoMemory(static_cast<uint32_t>(std::min(card.memoryBytes(), kMostVideoMemory)));
    m.bankCalls = 0;
    m.modeInfoCalls = 0;
    setVgaMode(0x03, true);
    m.mouseMask = 0;
    m.mouseWords = nullptr;
    m.mouseColumns = {0, 639};
    m.mouseRows = {0, 199};
    m.text.clear();
    m.shots = 0;
    resetKeyboard(std::move(script));
    if (!options.shotsDir.empty()) removeOldShots(options.shotsDir);
}

int runProgram(const Card& card, const Options& options, ProgramEntry program) {
    reset(card, options);
    try {
        program();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    // An entry that returns all the same ends with status 255, as the DOS start-up code ends it.
    return 255;
}

}  // namespace vpc
