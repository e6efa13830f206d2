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

extern "C" void Int20Entry();
extern "C" void Int21Entry();
extern "C" [[noreturn]] void LoaderMain(uint32_t drive);

namespace {

// The track cache fills conventional memory above the program's.
constexpr uint16_t kCacheSegment = kProgramSegment + 0x1000 + kProgramSpareParagraphs;
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint32_t kStartDelayTicks = 91;  // 5 s
constexpr uint32_t kForever = 0xFFFFFFFF;
// The closing text stands this long before a key may restart the PC (37 ticks, 2.03 s).
constexpr uint32_t kClosingGraceTicks = 37;
constexpr uint8_t kStatusNoVbe = 1;
constexpr uint8_t kStatusNoMode = 2;
constexpr uint8_t kStatusFileError = 3;
constexpr uint8_t kStatusModeFailed = 5;  // VBEDUMP /TEST: a mode failed; the card line still holds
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
constexpr StatusNote kStatusNotes[] = {
    {kStatusNoVbe, "keine VBE-Unterst\x81tzung (VESA not supported)", "keine VBE-Unterst\x81tzung (VESA not supported)"},
    {kStatusNoMode, "kein Modus 640x480x8", "kein Modus 640x480x8 (VESA: Mode not found)"},
    {kStatusFileError, "Dateifehler", "Dateifehler"},
    {4, "unbekannte Option in PXBOOT.CFG", "der Prozessor ist \x84lter als ein 386er"},
    {kStatusModeFailed, "ein Modus fiel im Modustest durch", "ein unbekannter Status"},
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

// Keys typed before the closing text, or while it has just appeared, are not the answer to it.
void ignoreKeysFor(uint32_t ticks) {
    uint32_t start = BiosTicks();
    for (;;) {
        uint32_t now = BiosTicks();
        if (now < start) now += kTicksPerDay;
        if (now - start >= ticks) return;
        waitForKey(ticks - (now - start));
    }
}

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
    uint16_t nameLen = 0;
    while (name[nameLen]) ++nameLen;
    Bytes shown(name, nameLen);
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

Bytes textOf(const char* s) { return Bytes(s, length(s)); }

// "NAME endete mit Status N: meaning." with a file error's own line after it.
void sayStatus(const char* name, bool ran, uint8_t status, Bytes lastLine, bool isPixmora) {
    if (!ran || status == 0) return;
    TextBuf<160> line;
    line.put(textOf(name));
    line.put(" endete mit Status ");
    line.putDecimal(status);
    line.put(": ");
    const char* meaning = "ein unbekannter Status";
    for (const StatusNote& note : kStatusNotes)
        if (note.status == status) meaning = isPixmora ? note.pixmora : note.vbedump;
    line.put(textOf(meaning));
    if (status == kStatusFileError && lastLine.len) {
        line.put(" (");
        line.put(lastLine);
        line.put(')');
    }
    line.put(".\r\n");
    ConsoleWrite(line.bytes());
}

bool sameName(const char* a, const char* b) {
    return length(a) == length(b) && SameBytes(textOf(a), textOf(b));
}

void sayCard(bool vbedumpRan, uint8_t status) {
    if (!vbedumpRan || (status > kStatusNoMode && status != kStatusModeFailed)) return;
    if (status == kStatusNoVbe) {
        ConsoleWrite("Grafikkarte: ohne VBE.\r\n");
        return;
    }
    CardFacts card;
    if (!ReadCardFacts(card)) return;
    TextBuf<96> line;
    line.put("Grafikkarte: VBE ");
    line.putHex(card.version >> 8);
    line.put('.');
    line.putHex(card.version & 0xFF);
    line.put(", ");
    line.putDecimal(card.memoryKb);
    line.put(" KB, ");
    line.putDecimal(card.modes);
    line.put(status == kStatusNoMode ? Bytes(" Modi, kein 640x480x8.\r\n") : Bytes(" Modi, 640x480x8 vorhanden.\r\n"));
    ConsoleWrite(line.bytes());
}

void sayFile(const char* name, uint32_t size) {
    TextBuf<96> line;
    line.put("  ");
    putPadded(line, textOf(name), 13, false);
    TextBuf<12> number;
    number.putDecimal(size);
    putPadded(line, number.bytes(), 7, true);
    line.put(" Bytes");
    for (const FileNote& note : kFileNotes) {
        if (!sameName(name, note.name)) continue;
        line.put("  ");
        line.put(textOf(note.what));
        TestCounts counts;
        if (sameName(name, "VBETEST.TXT") && ReadTestCounts(counts)) {
            line.put(": ");
            line.putDecimal(counts.passed);
            line.put(" bestanden, ");
            line.putDecimal(counts.failed);
            line.put(" fehlgeschlagen");
        }
    }
    line.put("\r\n");
    ConsoleWrite(line.bytes());
}

struct Outcome {
    bool ran;
    uint8_t status;
    TextBuf<80> lastLine;
};

void closingText(const Outcome& vbedump, const Outcome& pixmora, bool pixmoraSkipped) {
    ConsoleWrite("\r\nPixmora ist fertig.\r\n");
    sayCard(vbedump.ran, vbedump.status);
    sayStatus("VBEDUMP.COM", vbedump.ran, vbedump.status, vbedump.lastLine.bytes(), false);
    if (pixmoraSkipped) ConsoleWrite("Darum wurde PIXMORA.COM nicht gestartet: es k\x94nnte nur abbrechen.\r\n");
    sayStatus("PIXMORA.COM", pixmora.ran, pixmora.status, pixmora.lastLine.bytes(), true);
    uint16_t shown = 0;
    bool capture = false;
    for (uint16_t i = 0; i < WrittenFileCount(); ++i) {
        const char* name = WrittenFileAt(i).name;
        uint32_t size;
        if (!fat::fileSize(name, size)) continue;
        if (shown++ == 0) ConsoleWrite("Auf die Diskette geschrieben:\r\n");
        sayFile(name, size);
        capture = capture || sameName(name, "VBEDUMP.BIN");
    }
    if (shown == 0) ConsoleWrite("Auf die Diskette wurde nichts geschrieben.\r\n");
    TextBuf<96> line;
    line.put("Frei auf der Diskette: ");
    line.putDecimal(fat::freeBytes());
    line.put(" Bytes.\r\n\r\n");
    ConsoleWrite(line.bytes());
    if (capture)
        ConsoleWrite("VBEDUMP.BIN auf einen anderen PC kopieren und dort  pixmora --card VBEDUMP.BIN\r\n"
                     "starten: Pixmora zeigt dann, was diese Grafikkarte kann.\r\n");
    ConsoleWrite("Sie k\x94nnen den Rechner jetzt ausschalten. Eine Taste startet ihn neu; mit\r\n"
                 "dieser Diskette l\x84uft Pixmora dann noch einmal und \x81" "berschreibt die Dateien.\r\n");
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
    Outcome vbedump = {}, pixmora = {};
    vbedump.ran = runProgram("VBEDUMP.COM", config.vbedumpTail.bytes(), vbedump.status);
    vbedump.lastLine.put(LastOutputLine());
    // Without VBE or the mode PIXMORA.COM would only print its error and end.
    bool pixmoraSkipped = vbedump.ran && (vbedump.status == kStatusNoVbe || vbedump.status == kStatusNoMode);
    if (!pixmoraSkipped) {
        ConsoleWrite("\r\nPixmora startet in 5 Sekunden (sofort mit einer Taste).\r\n");
        waitForKey(kStartDelayTicks);
        pixmora.ran = runProgram("PIXMORA.COM", Bytes(""), pixmora.status);
        pixmora.lastLine.put(LastOutputLine());
    }
    closingText(vbedump, pixmora, pixmoraSkipped);
    DebugLine("done");
    if (config.exit) exitEmulator();
    ignoreKeysFor(kClosingGraceTicks);
    dropTypedKeys();
    waitForKey(kForever);
    restart();
}
