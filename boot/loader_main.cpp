// PXBOOT's boot sequence: the disk, VBEDUMP.COM, PIXMORA.COM, then the closing text.
#include "boot/bios_clock.h"
#include "boot/bios_disk.h"
#include "boot/com_program.h"
#include "boot/console.h"
#include "boot/disk_cache.h"
#include "boot/dos_calls.h"
#include "boot/fat12.h"
#include "boot/vbedump_result.h"
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

// Boots from a FAT12 disk, runs two DOS programs one after the other and reports on the screen, in
// German, how they ended and what they wrote. LoaderMain drives it all: it sets up the disk, the
// cache, the file system and the interrupt vectors in that order, reads PXBOOT.CFG and keeps each
// program's result in an Outcome. ClosingText turns the two outcomes into the report, partly from
// files it finds on the disk. Setup failures end in Stop. After the report a key restarts the PC,
// unless the configuration asks for ExitEmulator.
extern "C" void Int20Entry();
extern "C" void Int21Entry();
extern "C" [[noreturn]] void LoaderMain(uint32_t drive);

namespace {

// The track cache fills conventional memory above the program's.
constexpr uint16_t CACHE_SEGMENT = PROGRAM_SEGMENT + 0x1000 + PROGRAM_SPARE_PARAGRAPHS;
// The BIOS tick count goes back to 0 at midnight, so the waits add a day when now is below start:
// from 0x1800A0 to 5 makes 0x15 ticks.
constexpr uint32_t TICKS_PER_DAY = 0x1800B0;
constexpr uint32_t START_DELAY_TICKS = 91;  // 5 s
constexpr uint32_t FOREVER = 0xFFFFFFFF;
// The closing text stands this long before a key may restart the PC (37 ticks, 2.03 s).
constexpr uint32_t CLOSING_GRACE_TICKS = 37;
constexpr uint8_t STATUS_NO_VBE = 1;
constexpr uint8_t STATUS_NO_MODE = 2;
constexpr uint8_t STATUS_FILE_ERROR = 3;
constexpr uint8_t STATUS_MODE_FAILED = 5;  // VBEDUMP /TEST: a mode failed; the card line still holds
constexpr uint16_t NOT_A_PROGRAM = 11;     // RunComProgram's "invalid format"

// Ports that end a virtual machine: QEMU's isa-debug-exit, Bochs' shutdown port.
constexpr uint16_t QEMU_EXIT_PORT = 0xF4;
constexpr uint16_t BOCHS_SHUTDOWN_PORT = 0x8900;

uint8_t bootSector[512];

struct FileNote {
    const char* name;
    const char* what;
};
// The German texts hold code page 437 bytes, the PC's text-mode character set: 0x81 is u umlaut. A
// file without a row here is still listed, with its size alone.
constexpr FileNote FILE_NOTES[] = {
    {"VBEDUMP.BIN", "die VBE-Antworten der Karte, f\x81r pixmora --card"},
    {"VBEINFO.TXT", "der Kartenbericht zum Lesen"},
    {"VBETEST.TXT", "der Modustest"},
    {"EDID.BIN", "die Daten des Monitors (EDID)"},
    {"SCHIRM.BMP", "das Foto der Modusliste"},
};

// What a status means, for the programs' statuses the README's tables give.
struct StatusNote {
    uint8_t status;
    const char* vbedump;
    const char* pixmora;
};
// Statuses 4 and 5 mean different things for the two programs, hence a text for each. SayStatus
// falls back to its own text for a number that has no row.
constexpr StatusNote STATUS_NOTES[] = {
    {STATUS_NO_VBE, "keine VBE-Unterst\x81tzung (VESA not supported)",
     "keine VBE-Unterst\x81tzung (VESA not supported)"},
    {STATUS_NO_MODE, "kein Modus 640x480x8", "kein Modus 640x480x8 (VESA: Mode not found)"},
    {STATUS_FILE_ERROR, "Dateifehler", "Dateifehler"},
    {4, "unbekannte Option in PXBOOT.CFG", "der Prozessor ist \x84lter als ein 386er"},
    {STATUS_MODE_FAILED, "ein Modus fiel im Modustest durch", "ein unbekannter Status"},
};

// An interrupt vector is an offset followed by a segment, stored at 0000:number*4, so 0x21 goes to
// address 0x84.
void SetVector(uint8_t number, void (*handler)()) {
    uint16_t vector[2] = {OffsetOf(reinterpret_cast<void*>(handler)), OwnSegment()};
    pc::FarWrite(0, static_cast<uint16_t>(number * 4), vector, sizeof vector);
}

// No mouse driver: a vector of 0000:0000 tells the programs so.
void ClearVector(uint8_t number) {
    const uint16_t vector[2] = {0, 0};
    pc::FarWrite(0, static_cast<uint16_t>(number * 4), vector, sizeof vector);
}

// Interrupt 12h returns the conventional memory in KB, and 1 KB is 64 paragraphs: 639 KB gives
// segment 0x9FC0.
uint16_t MemoryTopSegment() {
    IntRegs r = {};
    IntCall(0x12, r);
    return static_cast<uint16_t>(r.ax * 64);
}

// Waits with HLT between looks, so that a virtual machine idles. Returns
// whether a key came (it is taken).
bool WaitForKey(uint32_t ticks) {
    uint32_t start = BiosTicks();
    for (;;) {
        IntRegs r = {};
        r.ax = 0x0100;
        IntCall(0x16, r);
        if (!(r.flags & FLAG_ZERO)) {
            // The call with AH 1 only looks, and sets the zero flag when no key waits. This second
            // call, with AH 0, takes the key out; without it the next look would find the same key
            // again.
            r = {};
            IntCall(0x16, r);
            return true;
        }
        uint32_t now = BiosTicks();
        if (now < start) now += TICKS_PER_DAY;
        if (ticks != FOREVER && now - start >= ticks) return false;
        // STI takes effect only after the instruction that follows it, so no interrupt can slip in
        // between and leave HLT sleeping past it. The timer interrupt wakes the loop, which then
        // checks the time again.
        asm volatile("sti\n\thlt");
    }
}

// Keys typed before the closing text, or while it has just appeared, are not the answer to it.
void IgnoreKeysFor(uint32_t ticks) {
    uint32_t start = BiosTicks();
    for (;;) {
        uint32_t now = BiosTicks();
        if (now < start) now += TICKS_PER_DAY;
        if (now - start >= ticks) return;
        // A key ends this wait early, so the loop goes round with the time that is left: a key at
        // tick 10 of 37 leaves 27.
        WaitForKey(ticks - (now - start));
    }
}

// Takes keys until a look finds the buffer empty, so that a wait after it answers to a new key
// press.
void DropTypedKeys() {
    for (;;) {
        IntRegs r = {};
        r.ax = 0x0100;
        IntCall(0x16, r);
        if (r.flags & FLAG_ZERO) return;
        r = {};
        IntCall(0x16, r);
    }
}

// Jumps to FFFF:0000, the BIOS's restart entry. The word at 0040:0072 has to be set before the
// jump, because the BIOS looks at it there.
[[noreturn]] void Restart() {
    const uint16_t warm = 0x1234;  // the BIOS skips its memory test
    pc::FarWrite(0x40, 0x72, &warm, sizeof warm);
    asm volatile("ljmp $0xFFFF, $0");
    __builtin_unreachable();
}

// Shows why the boot cannot go on and waits without a time limit. It never returns, so
// LoaderMain's setup steps can rely on the ones before them having worked.
[[noreturn]] void Stop(Bytes text) {
    ConsoleWrite(text);
    ConsoleWrite("Eine Taste startet den Rechner neu.\r\n");
    DebugLine("stopped");
    WaitForKey(FOREVER);
    Restart();
}

// Carriage return counts as a blank so that lines ending in CR LF lose it when they are trimmed.
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

struct BootConfig {
    bool exit;
    TextBuf<MOST_TAIL> vbedumpTail;
};

// Whether the line text[a, b) starts with the word (any case) and then ends or a blank follows.
bool StartsWithWord(const uint8_t* text, uint16_t a, uint16_t b, const char* word) {
    // OR with 0x20 turns capital letters into small ones (E, 0x45, becomes e, 0x65), so word
    // itself must be given in small letters.
    uint16_t n = 0;
    for (; word[n]; ++n)
        if (a + n >= b || (text[a + n] | 0x20) != word[n]) return false;
    return a + n == b || IsBlank(text[a + n]);
}

// PXBOOT.CFG, for test runs: a line "exit" ends the virtual machine after the
// closing text instead of waiting for a key; "vbedump OPTIONS" gives VBEDUMP.COM
// its command line.
BootConfig ReadConfig() {
    BootConfig config = {false, {}};
    uint16_t file;
    if (fat::Open("PXBOOT.CFG", 0, file)) return config;
    // Only the first 256 bytes of the file count. Read's error is not looked at: the loop goes by
    // len alone, and with 0 the defaults stay.
    uint8_t text[256];
    uint16_t len = 0;
    fat::Read(file, text, sizeof text, len);
    fat::Close(file);
    for (uint16_t i = 0; i < len;) {
        uint16_t end = i;
        while (end < len && text[end] != '\n') ++end;
        uint16_t a = i, b = end;
        while (a < b && IsBlank(text[a])) ++a;
        while (b > a && IsBlank(text[b - 1])) --b;
        // The length test makes the word stand alone on its line; "exit now" would pass
        // StartsWithWord but is ignored.
        if (b - a == 4 && StartsWithWord(text, a, b, "exit")) config.exit = true;
        if (StartsWithWord(text, a, b, "vbedump")) {
            // Starting at a + 7 skips the word but keeps the blank after it: "vbedump /test" gives
            // " /test", the form in which DOS hands over a command tail. Because of Clear, the
            // last such line wins.
            config.vbedumpTail.Clear();
            for (uint16_t c = static_cast<uint16_t>(a + 7); c < b; ++c) config.vbedumpTail.Put(text[c]);
        }
        i = static_cast<uint16_t>(end + 1);
    }
    return config;
}

// The screen's line for a program that was not started.
TextBuf<96> WhyNotStarted(Bytes name, uint16_t error) {
    TextBuf<96> text;
    if (error == fat::FILE_DAMAGED) {
        text.Put("Datei beschaedigt: ");
        text.Put(name);
        text.Put(" (wird nicht gestartet).\r\n");
        return text;
    }
    text.Put(name);
    if (error == fat::FILE_NOT_FOUND) {
        text.Put(" fehlt auf der Diskette.\r\n");
    } else if (error == NOT_A_PROGRAM) {
        text.Put(" ist leer oder zu gro\xE1 f\x81r ein Programm (wird nicht gestartet).\r\n");
    } else {
        text.Put(" ist nicht lesbar (DOS-Fehler ");
        text.PutDecimal(error);
        text.Put(").\r\n");
    }
    return text;
}

// Runs name with its command tail; says on E9h when it starts and how it ended.
bool RunProgram(const char* name, Bytes tail, uint8_t& status) {
    uint16_t nameLen = 0;
    while (name[nameLen]) ++nameLen;
    Bytes shown(name, nameLen);
    TextBuf<64> line;
    line.Put(shown);
    line.Put(" start");
    DebugLine(line.AsBytes());
    uint16_t error = RunComProgram(name, tail, status);
    line.Clear();
    line.Put(shown);
    // An error means the program never started, so status says nothing. The reason goes to the
    // screen here, and the false result keeps SayStatus and SayCard quiet later.
    if (error) {
        line.Put(" not started, error ");
        line.PutDecimal(error);
        DebugLine(line.AsBytes());
        ConsoleWrite(WhyNotStarted(shown, error).AsBytes());
        return false;
    }
    line.Put(" status ");
    line.PutDecimal(status);
    DebugLine(line.AsBytes());
    return true;
}

// Text longer than width is not cut; it only gets no blanks. Width 13 adds 5 blanks after
// EDID.BIN, and width 7 with right set puts 3 before 1474.
void PutPadded(TextBuf<96>& line, Bytes text, uint16_t width, bool right) {
    uint16_t pad = text.len < width ? static_cast<uint16_t>(width - text.len) : 0;
    if (!right) line.Put(text);
    for (uint16_t i = 0; i < pad; ++i) line.Put(' ');
    if (right) line.Put(text);
}

uint16_t Length(const char* s) {
    uint16_t n = 0;
    while (s[n]) ++n;
    return n;
}

Bytes TextOf(const char* s) { return Bytes(s, Length(s)); }

// "NAME endete mit Status N: meaning." with a file error's own line after it.
void SayStatus(const char* name, bool ran, uint8_t status, Bytes lastLine, bool isPixmora) {
    // A program that did not start already has its line from WhyNotStarted, and status 0 needs
    // none.
    if (!ran || status == 0) return;
    TextBuf<160> line;
    line.Put(TextOf(name));
    line.Put(" endete mit Status ");
    line.PutDecimal(status);
    line.Put(": ");
    const char* meaning = "ein unbekannter Status";
    for (const StatusNote& note : STATUS_NOTES)
        if (note.status == status) meaning = isPixmora ? note.pixmora : note.vbedump;
    line.Put(TextOf(meaning));
    if (status == STATUS_FILE_ERROR && lastLine.len) {
        line.Put(" (");
        line.Put(lastLine);
        line.Put(')');
    }
    line.Put(".\r\n");
    ConsoleWrite(line.AsBytes());
}

bool SameName(const char* a, const char* b) { return Length(a) == Length(b) && SameBytes(TextOf(a), TextOf(b)); }

void SayCard(bool vbedumpRan, uint8_t status) {
    // Only statuses 0, 1, 2 and 5 say something about the card. With another one VBEDUMP.BIN is
    // not read at all.
    if (!vbedumpRan || (status > STATUS_NO_MODE && status != STATUS_MODE_FAILED)) return;
    if (status == STATUS_NO_VBE) {
        ConsoleWrite("Grafikkarte: ohne VBE.\r\n");
        return;
    }
    CardFacts card;
    if (!ReadCardFacts(card)) return;
    TextBuf<96> line;
    line.Put("Grafikkarte: VBE ");
    // The major version is in the high byte and the minor one in the low byte: 0x0102 is split
    // into 1 and 2.
    line.PutHex(card.version >> 8);
    line.Put('.');
    line.PutHex(card.version & 0xFF);
    line.Put(", ");
    line.PutDecimal(card.memoryKb);
    line.Put(" KB, ");
    line.PutDecimal(card.modes);
    line.Put(status == STATUS_NO_MODE ? Bytes(" Modi, kein 640x480x8.\r\n") : Bytes(" Modi, 640x480x8 vorhanden.\r\n"));
    ConsoleWrite(line.AsBytes());
}

void SayFile(const char* name, uint32_t size) {
    TextBuf<96> line;
    line.Put("  ");
    PutPadded(line, TextOf(name), 13, false);
    TextBuf<12> number;
    number.PutDecimal(size);
    PutPadded(line, number.AsBytes(), 7, true);
    line.Put(" Bytes");
    for (const FileNote& note : FILE_NOTES) {
        if (!SameName(name, note.name)) continue;
        line.Put("  ");
        line.Put(TextOf(note.what));
        TestCounts counts;
        // The tally is read only for VBETEST.TXT. If it cannot be read, counts stays unused and
        // the line keeps its plain note.
        if (SameName(name, "VBETEST.TXT") && ReadTestCounts(counts)) {
            line.Put(": ");
            line.PutDecimal(counts.passed);
            line.Put(" bestanden, ");
            line.PutDecimal(counts.failed);
            line.Put(" fehlgeschlagen");
        }
    }
    line.Put("\r\n");
    ConsoleWrite(line.AsBytes());
}

// One program's result. status and lastLine mean something only when ran is true.
struct Outcome {
    bool ran;
    uint8_t status;
    TextBuf<80> lastLine;
};

void ClosingText(const Outcome& vbedump, const Outcome& pixmora, bool pixmoraSkipped) {
    ConsoleWrite("\r\nPixmora ist fertig.\r\n");
    SayCard(vbedump.ran, vbedump.status);
    SayStatus("VBEDUMP.COM", vbedump.ran, vbedump.status, vbedump.lastLine.AsBytes(), false);
    if (pixmoraSkipped) ConsoleWrite("Darum wurde PIXMORA.COM nicht gestartet: es k\x94nnte nur abbrechen.\r\n");
    SayStatus("PIXMORA.COM", pixmora.ran, pixmora.status, pixmora.lastLine.AsBytes(), true);
    uint16_t shown = 0;
    bool capture = false;
    for (uint16_t i = 0; i < WrittenFileCount(); ++i) {
        const char* name = WrittenFileAt(i).name;
        uint32_t size;
        // A file in the list may be gone from the disk by now. It is then left out, which is why
        // the heading waits for the first file that is really there.
        if (!fat::FileSize(name, size)) continue;
        if (shown++ == 0) ConsoleWrite("Auf die Diskette geschrieben:\r\n");
        SayFile(name, size);
        capture = capture || SameName(name, "VBEDUMP.BIN");
    }
    if (shown == 0) ConsoleWrite("Auf die Diskette wurde nichts geschrieben.\r\n");
    TextBuf<96> line;
    line.Put("Frei auf der Diskette: ");
    line.PutDecimal(fat::FreeBytes());
    line.Put(" Bytes.\r\n\r\n");
    ConsoleWrite(line.AsBytes());
    if (capture)
        ConsoleWrite("VBEDUMP.BIN auf einen anderen PC kopieren und dort  pixmora --card VBEDUMP.BIN\r\n"
                     "starten: Pixmora zeigt dann, was diese Grafikkarte kann.\r\n");
    // The last literal is split after \x81 because a hex escape takes in every hex digit that
    // follows, and the next letters, b and e, are such digits.
    ConsoleWrite("Sie k\x94nnen den Rechner jetzt ausschalten. Eine Taste startet ihn neu; mit\r\n"
                 "dieser Diskette l\x84uft Pixmora dann noch einmal und \x81"
                 "berschreibt die Dateien.\r\n");
}

[[noreturn]] void ExitEmulator() {
    // QEMU's device ends the machine with exit status value * 2 + 1, so 0 gives 1. If the machine
    // is still running after this, Bochs' port is tried, which expects the word one letter at a
    // time.
    pc::PortOut(QEMU_EXIT_PORT, 0);
    for (const char* c = "Shutdown"; *c; ++c) pc::PortOut(BOCHS_SHUTDOWN_PORT, static_cast<uint8_t>(*c));
    // Neither machine: on as without the file.
    DebugLine("no exit port");
    WaitForKey(FOREVER);
    Restart();
}

}  // namespace

void LoaderMain(uint32_t drive) {
    ConsoleWrite("\r\nPixmora-Startdiskette: erst VBEDUMP.COM, dann PIXMORA.COM.\r\n");
    // The BIOS loads the boot sector at 0000:7C00. Its BPB is parsed here, ahead of Mount, because
    // the disk calls and the cache need the track layout before Mount can load the FAT through
    // them.
    pc::FarRead(0, 0x7C00, bootSector, sizeof bootSector);
    fat::Geometry geometry;
    if (fat::ReadBpb(bootSector, geometry)) Stop("Startfehler: die Diskette ist kein FAT12-Datentr\x84ger.\r\n");
    bios_disk::Setup(static_cast<uint8_t>(drive), geometry.sectorsPerTrack, geometry.heads, geometry.hiddenSectors);
    if (disk::SetupCache(geometry.sectorsPerTrack, CACHE_SEGMENT, MemoryTopSegment()) == 0)
        Stop("Startfehler: zu wenig Speicher.\r\n");
    if (fat::Mount(bootSector, geometry)) Stop("Startfehler: die FAT der Diskette ist nicht lesbar.\r\n");
    // The programs reach DOS through interrupts 20h and 21h, so both vectors must be in place
    // before the first one runs.
    SetVector(0x20, Int20Entry);
    SetVector(0x21, Int21Entry);
    ClearVector(0x33);
    BootConfig config = ReadConfig();

    ResetDosSession();
    Outcome vbedump = {}, pixmora = {};
    vbedump.ran = RunProgram("VBEDUMP.COM", config.vbedumpTail.AsBytes(), vbedump.status);
    // Fetched right after the run, while the last output line is still this program's.
    vbedump.lastLine.Put(LastOutputLine());
    // Without VBE or the mode PIXMORA.COM would only print its error and end.
    bool pixmoraSkipped = vbedump.ran && (vbedump.status == STATUS_NO_VBE || vbedump.status == STATUS_NO_MODE);
    // Only status 1 or 2 skips PIXMORA.COM. If VBEDUMP.COM could not be started at all,
    // PIXMORA.COM is still tried.
    if (!pixmoraSkipped) {
        ConsoleWrite("\r\nPixmora startet in 5 Sekunden (sofort mit einer Taste).\r\n");
        // The result does not matter, since a key and the end of the delay both lead to the start.
        // The key is taken here, so PIXMORA.COM does not receive it.
        WaitForKey(START_DELAY_TICKS);
        pixmora.ran = RunProgram("PIXMORA.COM", Bytes(""), pixmora.status);
        pixmora.lastLine.Put(LastOutputLine());
    }
    ClosingText(vbedump, pixmora, pixmoraSkipped);
    DebugLine("done");
    if (config.exit) ExitEmulator();
    // The order matters: early keys are swallowed first, then whatever is still in the buffer is
    // dropped, and only after that does a key mean restart.
    IgnoreKeysFor(CLOSING_GRACE_TICKS);
    DropTypedKeys();
    WaitForKey(FOREVER);
    Restart();
}
