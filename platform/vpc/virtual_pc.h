// The host virtual PC as tests and frontends see it: cards, options, a fresh machine, readouts.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vpc {

// Thrown by pc::ExitProgram (and by the keyboard when no key can come any more).
struct ProgramExit {
    int status;
};

// Exit statuses of the host program beyond the program's own.
constexpr int EXIT_USAGE = 64;        // bad command line
constexpr int EXIT_CARD = 65;         // bad card profile
constexpr int EXIT_NO_DISPLAY = 69;   // the window's display went away (EX_UNAVAILABLE)
constexpr int EXIT_CANT_CREATE = 73;  // a screenshot cannot be written (EX_CANTCREAT)
constexpr int EXIT_NO_KEYS = 125;     // the key script is used up and the program waits for ever

// A bad card profile; the message names the file and the problem.
struct CardError {
    std::string message;
};

// A bad key script; the message names the token.
struct KeyScriptError {
    std::string message;
};

// One mode of a small test or text profile. A zero field means "derive it":
// model from bpp, attributes supported|optional info|colour|graphics, window
// granularity and size 64 KB, pitch width * bytes per pixel, masks from bpp.
struct ModeRow {
    uint16_t mode, width, height;
    uint8_t bpp, model = 0;
    uint16_t attributes = 0, granularityKb = 0, winSizeKb = 0, pitch = 0;
};

// One mode number the card answers for, with its 256-byte ModeInfoBlock,
// and where the hardware differs from what the block says.
struct CardMode {
    uint16_t number;
    std::array<uint8_t, 256> info;
    bool settable = true;            // false: 4F02h fails though the block says supported
    uint16_t realGranularityKb = 0;  // the bank step 4F05h really uses; 0: the block's
};

// Where a card's hardware breaks a VBE function it answers (the profile's
// faults line); the default of each is the working function.
struct CardFaults {
    enum class Lfb : uint8_t { WORKS, REFUSED, BROKEN, SHIFTED };
    enum class WinFunc : uint8_t { WORKS, null, INERT };
    enum class PmTable : uint8_t { WORKS, NONE, MALFORMED };
    Lfb lfb = Lfb::WORKS;              // refused: 4F02h with bit 14 fails; broken: nothing at PhysBasePtr;
                                       // shifted: PhysBasePtr names video memory byte 65536
    WinFunc winFunc = WinFunc::WORKS;  // null: WinFuncPtr 0:0; inert: a far return that moves nothing
    bool pitchIgnored = false;         // 4F06h sets accept and change nothing
    bool startIgnored = false;         // 4F07h sets accept and change nothing
    bool dacStays6 = false;            // 4F08h answers 6 bits though the capabilities say it switches
    bool paletteIgnored = false;       // 4F09h sets accept and change nothing
    PmTable pmTable = PmTable::WORKS;  // none: 4F0Ah fails; malformed: its port list lies outside the table
    bool stateLost = false;            // 4F04h restores accept and bring nothing back
    bool pagesWrong = false;           // the blocks claim one image page more than fits
};

// A whole card profile, in the shape of a capture: the 512-byte controller
// block of function 00h, in which far pointers with segment 0 and an offset
// below 512 point into the block itself, and the answered modes, ascending
// (find relies on the order).
struct Card {
    std::string name;
    bool hasVbe = true;
    std::array<uint8_t, 512> controller{};
    std::vector<CardMode> modes;
    std::vector<uint8_t> edid;     // 128 bytes the monitor gives through 4F15h; empty: no DDC
    std::vector<uint8_t> trailer;  // a capture's trailing block (mode test, EDID), as read
    CardFaults faults;

    uint16_t Version() const;
    uint32_t MemoryBytes() const;  // TotalMemory, at least the 256 KB of a VGA
    const CardMode* Find(uint16_t mode) const;
};

Card DefaultCard();       // VBE 2.0, 4 MB: modes 100h-11Bh that fit, 32-bit modes 120h-123h
Card CardNoVbe();         // a VGA without any VBE BIOS
Card CardVbe12();         // VBE 1.2, 1 MB: the 1.2 modes that fit
Card CardLiar();          // lists a mode it cannot set, one larger than its memory, and a wrong granularity
Card CardSplitWindows();  // window A only writes, window B only reads
Card CardVbe3();          // VBE 3.0, 4 MB, the default card's modes with a linear frame buffer and an 8-bit DAC
Card CardFromModes(std::vector<ModeRow> rows, uint32_t memoryKb = 4096);
// A built-in card by name, or a profile file (text or capture); throws CardError.
Card LoadCard(const std::string& nameOrPath);
// The names of the built-in cards: those made in code, then the built-in captures.
std::vector<std::string> BuiltinCards();

// Parsed key script: each key enters the keyboard buffer at its time.
struct ScriptKey {
    uint32_t hundredths;  // since the program started
    uint8_t ascii, scan;  // ascii 0 = extended key
};
std::vector<ScriptKey> ParseKeyScript(const std::string& script);  // throws KeyScriptError

struct Options {
    uint32_t clockStart = 12 * 360000;  // hundredths since midnight
    std::string keys;                   // key script, see ParseKeyScript
    std::string shotsDir;               // empty: no screenshots
    std::string dosDir = ".";           // the DOS current directory
    bool mouse = true;
    bool echoText = true;     // text-mode output also goes to stdout
    std::string commandTail;  // what the program sees after its name
    // Called at every keyboard poll before it looks for a key (a window
    // refreshes and feeds PushKey here). With a hook the run never ends for
    // want of keys.
    std::function<void()> pollHook;
    // Hundredths since the run began, for a run in real time; empty: the
    // virtual clock that moves one hundredth per keyboard poll.
    std::function<uint32_t()> realClock;
};
// "HH:MM:SS" -> hundredths since midnight; false when malformed.
bool ParseClock(const std::string& hhmmss, uint32_t& hundredths);

// A fresh machine: text mode 03h, default DAC, clock, keys, no open files.
// Throws KeyScriptError for a bad options.keys.
void Reset(const Card& card, const Options& options);
// A program's entry; it ends through pc::ExitProgram.
using ProgramEntry = void (*)();

// reset, then the program until it exits; returns the exit status.
int RunProgram(const Card& card, const Options& options, ProgramEntry program);

// ---- readouts and fault injection for tests ------------------------------
uint8_t* VideoMemory();
uint32_t VideoMemorySize();
uint8_t* RealMemory();                           // the whole first megabyte
uint8_t DacComponent(int index, int component);  // 6-bit, or 8-bit after 4F08h switched the DAC
int CurrentMode();                               // BIOS/VBE mode number now set
int BankCallCount();                             // 4F05h calls so far
int ModeInfoCallCount();                         // 4F01h calls so far
uint32_t WindowOffset();                         // video memory byte behind A000:0000 (writes)
int TextColumns();                               // 40 or 80 in text mode, 0 in graphics
const std::string& TextOutput();
uint32_t ClockHundredths();                     // virtual time since midnight
void PushKey(uint8_t ascii, uint8_t scan = 0);  // into the keyboard buffer now
uint16_t MouseEventMask();
struct MouseRange {
    uint16_t min, max;
};
MouseRange MouseColumns();          // last function 07h
MouseRange MouseRows();             // last function 08h
void SetDiskFullAfter(long bytes);  // negative: never full
void SetReadOnlyDirectory(bool readOnly);
// The nth close of a file opened for writing whose host name is name (any
// case) reports a write fault (29), as PXBOOT's does when the disk fails at
// the file's last data; the file stays as far as it was written.
void SetCloseFails(const std::string& name, int nth = 1);
// Every read of that file (any case) fails with DOS error 30, as a bad sector does.
void SetReadFails(const std::string& name);
int ShotCount();  // screenshots written so far
// Hundredths since the start at which each timed key wait began, in order.
const std::vector<uint32_t>& TimedWaitStartTimes();

// ---- the visible screen --------------------------------------------------
// The current graphics mode's pixels; width 0 in text mode.
struct Screen {
    int width = 0, height = 0;
    bool indexed = false;                // 8-bit (and 4-bit) modes: indices + palette
    std::vector<uint8_t> indices;        // width * height, when indexed
    std::vector<uint32_t> rgb;           // width * height, 0xRRGGBB, always
    std::array<uint8_t, 768> palette{};  // the DAC scaled to 8 bits per component
};
Screen VisibleScreen();
uint8_t DacTo8Bit(uint8_t component);  // (v << 2) | (v >> 4)

}  // namespace vpc
