// PXBOOT's boot sequence: the disk, VBEDUMP.COM, PIXMORA.COM, then the closing text.
#include "boot/bios_clock.h"
#include "boot/bios_disk.h"
#include "boot/com_program.h"
#include "boot/console.h"
#include "boot/disk_cache.h"
#include "boot/dos_calls.h"
#include "boot/fat12.h"
#include "platform/dos/bios_call.h"
#include "platform/pc.h"

extern "C" void Int20Entry();
extern "C" void Int21Entry();
extern "C" [[noreturn]] void LoaderMain(uint32_t drive);

namespace {

// The track cache fills conventional memory above the program's segment.
constexpr uint16_t kCacheSegment = kProgramSegment + 0x1000;
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint32_t kStartDelayTicks = 91;  // 5 s
constexpr uint32_t kForever = 0xFFFFFFFF;
constexpr uint8_t kLastSummaryStatus = 2;
constexpr uint16_t kNotAProgram = 11;  // RunComProgram's "invalid format"

// Ports that end a virtual machine: QEMU's isa-debug-exit, Bochs' shutdown port.
constexpr uint16_t kQemuExitPort = 0xF4;
constexpr uint16_t kBochsShutdownPort = 0x8900;

uint8_t bootSector[512];

struct FileNote {
    const char* name;
    const char* what;
};
constexpr FileNote kFileNotes[] = {
    {"VBEDUMP.BIN", "die VBE-Antworten der Grafikkarte"},
    {"VBEINFO.TXT", "der Kartenbericht"},
    {"SCHIRM.BMP", "das Foto der Modusliste"},
};

void setVector(uint8_t number, void (*handler)()) {
    uint16_t vector[2] = {OffsetOf(reinterpret_cast<void*>(handler)), OwnSegment()};
    pc::farWrite(0, static_cast<uint16_t>(number * 4), vector, sizeof vector);
}

// No mouse driver: a vector of 0000:0000 tells the programs so.
void clearVector(uint8_t number) {
    const uint16_t vector[2] = {0, 0};
    pc::farWrite(0, static_cast<uint16_t>(number * 4), vector, sizeof vector);
}

uint16_t memoryTopSegment() {
    IntRegs r = {};
    IntCall(0x12, r);
    return static_cast<uint16_t>(r.ax * 64);
}

// Waits with HLT between looks, so that a virtual machine idles. Returns
// whether a key came (it is taken).
bool waitForKey(uint32_t ticks) {
    uint32_t start = BiosTicks();
    for (;;) {
        IntRegs r = {};
        r.ax = 0x0100;
        IntCall(0x16, r);
        if (!(r.flags & FLAG_ZERO)) {
            r = {};
            IntCall(0x16, r);
            return true;
        }
        uint32_t now = BiosTicks();
        if (now < start) now += kTicksPerDay;
        if (ticks != kForever && now - start >= ticks) return false;
        asm volatile("sti\n\thlt");
    }
}

// Keys typed before the closing text are not the answer to it.
void dropTypedKeys() {
    for (;;) {
        IntRegs r = {};
        r.ax = 0x0100;
        IntCall(0x16, r);
        if (r.flags & FLAG_ZERO) return;
        r = {};
        IntCall(0x16, r);
    }
}

[[noreturn]] void restart() {
    const uint16_t warm = 0x1234;  // the BIOS skips its memory test
    pc::farWrite(0x40, 0x72, &warm, sizeof warm);
    asm volatile("ljmp $0xFFFF, $0");
    __builtin_unreachable();
}

[[noreturn]] void stop(Bytes text) {
    ConsoleWrite(text);
    ConsoleWrite("Eine Taste startet den Rechner neu.\r\n");
    DebugLine("stopped");
    waitForKey(kForever);
    restart();
}

bool isBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

struct BootConfig {
    bool exit;
    TextBuf<kMostTail> vbedumpTail;
};

// Whether the line text[a, b) starts with the word (any case) and then ends or a blank follows.
bool startsWithWord(const uint8_t* text, uint16_t a, uint16_t b, const char* word) {
    uint16_t n = 0;
    for (; word[n]; ++n)
        if (a + n >= b || (text[a + n] | 0x20) != word[n]) return false;
    return a + n == b || isBlank(text[a + n]);
}

// PXBOOT.CFG, for test runs: a line "exit" ends the virtual machine after the
// closing text instead of waiting for a key; "vbedump OPTIONS" gives VBEDUMP.COM
// its command line.
BootConfig readConfig() {
    BootConfig config = {false, {}};
    uint16_t file;
    if (fat::open("PXBOOT.CFG", 0, file)) return config;
    uint8_t text[256];
    uint16_t len = 0;
    fat::read(file, text, sizeof text, len);
    fat::close(file);
    for (uint16_t i = 0; i < len;) {
        uint16_t end = i;
        while (end < len && text[end] != '\n') ++end;
        uint16_t a = i, b = end;
        while (a < b && isBlank(text[a])) ++a;
        while (b > a && isBlank(text[b - 1])) --b;
        if (b - a == 4 && startsWithWord(text, a, b, "exit")) config.exit = true;
        if (startsWithWord(text, a, b, "vbedump")) {
            config.vbedumpTail.clear();
            for (uint16_t c = static_cast<uint16_t>(a + 7); c < b; ++c) config.vbedumpTail.put(text[c]);
        }
        i = static_cast<uint16_t>(end + 1);
    }
    return config;
}

// The screen's line for a program that was not started.
TextBuf<96> whyNotStarted(Bytes name, uint16_t error) {
    TextBuf<96> text;
    if (error == fat::kFileDamaged) {
        text.put("Datei beschaedigt: ");
        text.put(name);
        text.put(" (wird nicht gestartet).\r\n");
        return text;
    }
    text.put(name);
    if (error == fat::kFileNotFound) {
        text.put(" fehlt auf der Diskette.\r\n");
    } else if (error == kNotAProgram) {
        text.put(" ist leer oder zu gro\xE1 f\x81r ein Programm (wird nicht gestartet).\r\n");
    } else {
        text.put(" ist nicht lesbar (DOS-Fehler ");
        text.putDecimal(error);
        text.put(").\r\n");
    }
    return text;
}

// Runs name with its command tail; says on E9h when it starts and how it ended.
bool runProgram(const char* name, Bytes tail, uint8_t& status) {
    Bytes shown(name, 11);
    TextBuf<64> line;
    line.put(shown);
    line.put(" start");
    DebugLine(line.bytes());
    uint16_t error = RunComProgram(name, tail, status);
    line.clear();
    line.put(shown);
    if (error) {
        line.put(" not started, error ");
        line.putDecimal(error);
        DebugLine(line.bytes());
        ConsoleWrite(whyNotStarted(shown, error).bytes());
        return false;
    }
    line.put(" status ");
    line.putDecimal(status);
    DebugLine(line.bytes());
    return true;
}

void putPadded(TextBuf<96>& line, Bytes text, uint16_t width, bool right) {
    uint16_t pad = text.len < width ? static_cast<uint16_t>(width - text.len) : 0;
    if (!right) line.put(text);
    for (uint16_t i = 0; i < pad; ++i) line.put(' ');
    if (right) line.put(text);
}

uint16_t length(const char* s) {
    uint16_t n = 0;
    while (s[n]) ++n;
    return n;
}

void sayStatus(const char* name, bool ran, uint8_t status) {
    if (!ran || status == 0) return;
    TextBuf<96> line;
    line.put(Bytes(name, length(name)));
    line.put(" endete mit Status ");
    line.putDecimal(status);
    line.put(".\r\n");
    ConsoleWrite(line.bytes());
}

void closingText(Bytes card, bool vbedumpRan, uint8_t vbedumpStatus, bool pixmoraRan, uint8_t pixmoraStatus) {
    ConsoleWrite("\r\nPixmora ist fertig.\r\n");
    if (card.len) {
        // Statuses 0-2 end with VBEDUMP's summary of the card, higher ones with its error.
        TextBuf<96> line;
        line.put(vbedumpStatus <= kLastSummaryStatus ? Bytes("Grafikkarte: ") : Bytes("VBEDUMP.COM: "));
        line.put(card);
        line.put("\r\n");
        ConsoleWrite(line.bytes());
    }
    sayStatus("VBEDUMP.COM", vbedumpRan, vbedumpStatus);
    sayStatus("PIXMORA.COM", pixmoraRan, pixmoraStatus);
    uint16_t shown = 0;
    for (uint16_t i = 0; i < WrittenFileCount(); ++i) {
        const char* name = WrittenFileAt(i).name;
        uint32_t size;
        if (!fat::fileSize(name, size)) continue;
        if (shown++ == 0) ConsoleWrite("Auf die Diskette geschrieben:\r\n");
        TextBuf<96> line;
        line.put("  ");
        putPadded(line, Bytes(name, length(name)), 13, false);
        TextBuf<12> number;
        number.putDecimal(size);
        putPadded(line, number.bytes(), 7, true);
        line.put(" Bytes");
        for (const FileNote& note : kFileNotes) {
            if (Bytes(name, length(name)).len == length(note.name) && SameBytes(Bytes(name, length(name)), Bytes(note.name, length(note.name)))) {
                line.put("  ");
                line.put(Bytes(note.what, length(note.what)));
            }
        }
        line.put("\r\n");
        ConsoleWrite(line.bytes());
    }
    if (shown == 0) ConsoleWrite("Auf die Diskette wurde nichts geschrieben.\r\n");
    TextBuf<96> line;
    line.put("Frei auf der Diskette: ");
    line.putDecimal(fat::freeBytes());
    line.put(" Bytes.\r\n\r\n");
    ConsoleWrite(line.bytes());
    ConsoleWrite("Sie k\x94nnen den Rechner jetzt ausschalten.\r\n"
                 "Eine Taste startet ihn neu (mit dieser Diskette: Pixmora noch einmal).\r\n");
}

[[noreturn]] void exitEmulator() {
    pc::portOut(kQemuExitPort, 0);
    for (const char* c = "Shutdown"; *c; ++c) pc::portOut(kBochsShutdownPort, static_cast<uint8_t>(*c));
    // Neither machine: on as without the file.
    DebugLine("no exit port");
    waitForKey(kForever);
    restart();
}

}  // namespace

void LoaderMain(uint32_t drive) {
    ConsoleWrite("\r\nPixmora-Startdiskette: erst VBEDUMP.COM, dann PIXMORA.COM.\r\n");
    pc::farRead(0, 0x7C00, bootSector, sizeof bootSector);
    fat::Geometry geometry;
    if (fat::readBpb(bootSector, geometry)) stop("Startfehler: die Diskette ist kein FAT12-Datentr\x84ger.\r\n");
    bios_disk::setup(static_cast<uint8_t>(drive), geometry.sectorsPerTrack, geometry.heads, geometry.hiddenSectors);
    if (disk::setupCache(geometry.sectorsPerTrack, kCacheSegment, memoryTopSegment()) == 0)
        stop("Startfehler: zu wenig Speicher.\r\n");
    if (fat::mount(bootSector, geometry)) stop("Startfehler: die FAT der Diskette ist nicht lesbar.\r\n");
    setVector(0x20, Int20Entry);
    setVector(0x21, Int21Entry);
    clearVector(0x33);
    BootConfig config = readConfig();

    ResetDosSession();
    uint8_t vbedumpStatus = 0, pixmoraStatus = 0;
    bool vbedumpRan = runProgram("VBEDUMP.COM", config.vbedumpTail.bytes(), vbedumpStatus);
    TextBuf<80> card;
    card.put(LastOutputLine());
    ConsoleWrite("\r\nPixmora startet in 5 Sekunden (sofort mit einer Taste).\r\n");
    waitForKey(kStartDelayTicks);
    bool pixmoraRan = runProgram("PIXMORA.COM", Bytes(""), pixmoraStatus);
    closingText(card.bytes(), vbedumpRan, vbedumpStatus, pixmoraRan, pixmoraStatus);
    DebugLine("done");
    if (config.exit) exitEmulator();
    dropTypedKeys();
    waitForKey(kForever);
    restart();
}
