// The host virtual PC as tests and frontends see it: cards, options, a fresh machine, readouts.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vpc {

// Thrown by pc::exitProgram (and by the keyboard when no key can come any more).
struct ProgramExit {
    int status;
};

// Exit statuses of the host program beyond the program's own.
constexpr int kExitUsage = 64;     // bad command line
constexpr int kExitCard = 65;      // bad card profile
constexpr int kExitNoDisplay = 69;  // the window's display went away (EX_UNAVAILABLE)
constexpr int kExitCantCreate = 73;  // a screenshot cannot be written (EX_CANTCREAT)
constexpr int kExitNoKeys = 125;   // the key script is used up and the program waits for ever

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
    enum class Lfb : uint8_t { works, refused, broken, shifted };
    enum class WinFunc : uint8_t { works, null, inert };
    enum class PmTable : uint8_t { works, none, malformed };
    Lfb lfb = Lfb::works;          // refused: 4F02h with bit 14 fails; broken: nothing at PhysBasePtr;
                                   // shifted: PhysBasePtr names video memory byte 65536
    WinFunc winFunc = WinFunc::works;  // null: WinFuncPtr 0:0; inert: a far return that moves nothing
    bool pitchIgnored = false;     // 4F06h sets accept and change nothing
    bool startIgnored = false;     // 4F07h sets accept and change nothing
    bool dacStays6 = false;        // 4F08h answers 6 bits though the capabilities say it switches
    bool paletteIgnored = false;   // 4F09h sets accept and change nothing
    PmTable pmTable = PmTable::works;  // none: 4F0Ah fails; malformed: its port list lies outside the table
    bool stateLost = false;        // 4F04h restores accept and bring nothing back
    bool pagesWrong = false;       // the blocks claim one image page more than fits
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

    uint16_t version() const;
    uint32_t memoryBytes() const;  // TotalMemory, at least the 256 KB of a VGA
    const CardMode* find(uint16_t mode) const;
};

Card defaultCard();  // VBE 2.0, 4 MB: modes 100h-11Bh that fit, 32-bit modes 120h-123h
Card cardNoVbe();    // a VGA without any VBE BIOS
Card cardVbe12();    // VBE 1.2, 1 MB: the 1.2 modes that fit
Card cardLiar();     // lists a mode it cannot set, one larger than its memory, and a wrong granularity
Card cardSplitWindows();  // window A only writes, window B only reads
Card cardVbe3();     // VBE 3.0, 4 MB, the default card's modes with a linear frame buffer and an 8-bit DAC
Card cardFromModes(std::vector<ModeRow> rows, uint32_t memoryKb = 4096);
// A built-in card by name, or a profile file (text or capture); throws CardError.
Card loadCard(const std::string& nameOrPath);
// The names of the built-in cards: those made in code, then the built-in captures.
std::vector<std::string> builtinCards();

// Parsed key script: each key enters the keyboard buffer at its time.
struct ScriptKey {
    uint32_t hundredths;  // since the program started
    uint8_t ascii, scan;  // ascii 0 = extended key
};
std::vector<ScriptKey> parseKeyScript(const std::string& script);  // throws KeyScriptError

struct Options {
    uint32_t clockStart = 12 * 360000;  // hundredths since midnight
    std::string keys;                   // key script, see parseKeyScript
    std::string shotsDir;               // empty: no screenshots
    std::string dosDir = ".";           // the DOS current directory
    bool mouse = true;
    bool echoText = true;               // text-mode output also goes to stdout
    std::string commandTail;            // what the program sees after its name
    // Called at every keyboard poll before it looks for a key (a window
    // refreshes and feeds pushKey here). With a hook the run never ends for
    // want of keys.
    std::function<void()> pollHook;
    // Hundredths since the run began, for a run in real time; empty: the
    // virtual clock that moves one hundredth per keyboard poll.
    std::function<uint32_t()> realClock;
};
// "HH:MM:SS" -> hundredths since midnight; false when malformed.
bool parseClock(const std::string& hhmmss, uint32_t& hundredths);

// A fresh machine: text mode 03h, default DAC, clock, keys, no open files.
// Throws KeyScriptError for a bad options.keys.
void reset(const Card& card, const Options& options);
// A program's entry; it ends through pc::exitProgram.
using ProgramEntry = void (*)();

// reset, then the program until it exits; returns the exit status.
int runProgram(const Card& card, const Options& options, ProgramEntry program);

// ---- readouts and fault injection for tests ------------------------------
uint8_t* videoMemory();
uint32_t videoMemorySize();
uint8_t* realMemory();                            // the whole first megabyte
uint8_t dacComponent(int index, int component);   // 6-bit, or 8-bit after 4F08h switched the DAC
int currentMode();                                // BIOS/VBE mode number now set
int bankCallCount();                              // 4F05h calls so far
int modeInfoCallCount();                          // 4F01h calls so far
uint32_t windowOffset();                          // video memory byte behind A000:0000 (writes)
int textColumns();                                // 40 or 80 in text mode, 0 in graphics
const std::string& textOutput();
uint32_t clockHundredths();                       // virtual time since midnight
void pushKey(uint8_t ascii, uint8_t scan = 0);    // into the keyboard buffer now
uint16_t mouseEventMask();
struct MouseRange {
    uint16_t min, max;
};
MouseRange mouseColumns();                        // last function 07h
MouseRange mouseRows();                           // last function 08h
void setDiskFullAfter(long bytes);                // negative: never full
void setReadOnlyDirectory(bool readOnly);
// The nth close of a file opened for writing whose host name is name (any
// case) reports a write fault (29), as PXBOOT's does when the disk fails at
// the file's last data; the file stays as far as it was written.
void setCloseFails(const std::string& name, int nth = 1);
// Every read of that file (any case) fails with DOS error 30, as a bad sector does.
void setReadFails(const std::string& name);
int shotCount();                                  // screenshots written so far
// Hundredths since the start at which each timed key wait began, in order.
const std::vector<uint32_t>& timedWaitStartTimes();

// ---- the visible screen --------------------------------------------------
// The current graphics mode's pixels; width 0 in text mode.
struct Screen {
    int width = 0, height = 0;
    bool indexed = false;                  // 8-bit (and 4-bit) modes: indices + palette
    std::vector<uint8_t> indices;          // width * height, when indexed
    std::vector<uint32_t> rgb;             // width * height, 0xRRGGBB, always
    std::array<uint8_t, 768> palette{};    // the DAC scaled to 8 bits per component
};
Screen visibleScreen();
uint8_t dacTo8Bit(uint8_t component);                         // (v << 2) | (v >> 4)

}  // namespace vpc
