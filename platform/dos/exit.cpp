// pc::ExitProgram: DOS function 4Ch, with the mouse handler gone first.
#include "platform/dos/bios_call.h"
#include "platform/dos/mouse_handler.h"
#include "platform/pc.h"
#ifdef PIXMORA_RUN_REPORT
#include "platform/dos/run_report.h"
#endif

namespace pc {

void ExitProgram(uint8_t status) {
    // The core unregisters it in RestoreTextMode; a driver left calling into
    // freed memory would crash DOS, so make sure on every way out.
    UnregisterMouseHandler();
#ifdef PIXMORA_RUN_REPORT
    WriteRunReport();
#endif
    IntRegs r = {};
    r.ax = static_cast<uint16_t>(0x4C00 | status);
    IntCall(0x21, r);
    __builtin_unreachable();
}

}  // namespace pc
