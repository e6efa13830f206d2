// Far calls into the video BIOS ROM: the window function of WinFuncPtr.
#include "platform/pc.h"
#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace pc {

// The virtual PC runs no x86 code: a call of the window function the set
// mode's block names (a captured BIOS's own, or the ROM's) does what that
// function does, 4F05h with AX kept; the inert one returns at once. A call
// anywhere else would run whatever lies there, which the machine cannot.
bool FarCallAt(uint16_t seg, uint16_t off, Regs& r) {
    const vpc::Machine& m = vpc::TheMachine();
    ModeInfoBlock info = DecodeModeInfo(m.modeInfo.data());
    bool named = (info.winFuncSeg != 0 || info.winFuncOff != 0) && seg == info.winFuncSeg && off == info.winFuncOff;
    bool rom = seg == vpc::ROM_SEGMENT && off == vpc::ROM_WIN_FUNC;
    if (seg == vpc::ROM_SEGMENT && off == vpc::ROM_INERT_WIN_FUNC) return true;
    if (!named && !rom) __builtin_trap();
    uint16_t ax = r.ax;
    vpc::WindowControl(r);
    r.ax = ax;
    return true;
}

}  // namespace pc
