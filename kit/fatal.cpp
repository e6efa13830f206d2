// The program's fatal ends: text mode first, one line, an exit status.
#include "kit/fatal.h"

#include "kit/bios_mode.h"
#include "kit/clock.h"
#include "kit/new_file.h"
#include "platform/pc.h"

namespace {

constexpr uint32_t NO_VESA_WAIT = 1500;  // hundredths: machines without keyboard input must not hang

// Adds the line end itself, so callers pass text without one.
void WriteLine(Bytes text) {
    pc::TextWrite(text.data, text.len);
    pc::TextWrite("\r\n", 2);
}

Bytes FileErrorText(uint16_t dosError) {
    switch (dosError) {
        case 2: return "Datei nicht gefunden";
        case 3: return "Pfad nicht gefunden";
        case 4: return "Zu viele offene Dateien";
        case DOS_ERROR_ACCESS_DENIED: return "Zugriff nicht gestattet";
        case DOS_ERROR_FILE_DAMAGED: return "Datei beschaedigt";
        case DOS_ERROR_DISK_FULL: return "Datentraeger voll";
        // Codes without a text of their own, such as 80 (file exists), end up here.
        default: return "Pfad-/Datei-Zugriffsfehler";
    }
}

}  // namespace

void FailFile(uint16_t dosError, Bytes path) {
    // Must come before the exit, which does not return: temporary files are deleted here, while
    // one rewritten in place is only closed.
    DropPendingNewFiles();
    RestoreTextMode();
    // The longest error text has 26 characters and the separator 2, which leaves 100 for path.
    TextBuf<128> line;
    line.Put(FileErrorText(dosError));
    line.Put(": ");
    line.Put(path);
    WriteLine(line.AsBytes());
    pc::ExitProgram(EXIT_FILE_ERROR);
}

void FailNoVesa() {
    RestoreTextMode();
    WriteLine("VESA not supported");
    pc::TimedWaitStarts();
    uint32_t start = ClockNow();
    // Only KeyRead's result ends the wait; which key came is not looked at.
    uint8_t key[2];
    while (pc::KeyRead(key) == 0 && ElapsedSince(start) < NO_VESA_WAIT) pc::Idle();
    pc::ExitProgram(EXIT_NO_VESA);
}

void FailNoMode() {
    RestoreTextMode();
    WriteLine("VESA: Mode not found");
    pc::ExitProgram(EXIT_NO_MODE);
}
