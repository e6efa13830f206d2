// The one virtual PC: a fresh machine for each run, and a run of the program on it.
#include <algorithm>
#include <utility>

#include "platform/pc.h"
#include "platform/vpc/machine.h"

namespace vpc {

Machine& TheMachine() {
    static Machine m;
    return m;
}

void Reset(const Card& card, const Options& options) {
    std::vector<ScriptKey> script = ParseKeyScript(options.keys);
    Machine& m = TheMachine();
    ResetFiles();
    m.card = card;
    m.options = options;
    ResetMemory();
    InstallControllerCopy();
    ResetVideoMemory(static_cast<uint32_t>(std::min(card.MemoryBytes(), MOST_VIDEO_MEMORY)));
    m.bankCalls = 0;
    m.modeInfoCalls = 0;
    SetVgaMode(0x03, true);
    m.mouseMask = 0;
    m.mouseWords = nullptr;
    m.mouseColumns = {0, 639};
    m.mouseRows = {0, 199};
    m.text.clear();
    m.shots = 0;
    ResetKeyboard(std::move(script));
    if (!options.shotsDir.empty()) RemoveOldShots(options.shotsDir);
}

int RunProgram(const Card& card, const Options& options, ProgramEntry program) {
    Reset(card, options);
    try {
        program();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    // An entry that returns all the same ends with status 255, as the DOS start-up code ends it.
    return 255;
}

}  // namespace vpc
