// PXPROBE.COM: the time each screen spends inside BIOS and file calls, which its floors do not make; writes PROBE.TXT.
#include "bench/dos/bench_cases.h"
#include "bench/dos/bench_report.h"
#include "bench/dos/seam_probe.h"
#include "kit/bios_mode.h"
#include "kit/pit_clock.h"
#include "platform/pc.h"

// PXPROBE.COM's entry.
extern "C" [[noreturn]] void RunPxProbe() {
    StartLikeTheProgram();
    StartPitClock();
    SetProbe(Probe::TIME_EXCLUDED);
    for (const ScreenCase& c : SCREEN_CASES) {
        ResetTally();
        for (uint16_t i = 0; i < SCREEN_DRAWS; ++i) c.draw();
        ReportLine(c.name, "bios", SCREEN_DRAWS, Tally().excludedPit, 0);
    }
    SetProbe(Probe::OFF);
    StopPitClock();
    RestoreTextMode();
    WriteBenchReport("PROBE.TXT");
    pc::ExitProgram(0);
}
