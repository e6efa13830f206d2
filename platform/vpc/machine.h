// The virtual PC's state and the calls its parts make on each other.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "platform/pc.h"
#include "platform/vpc/virtual_pc.h"
#include "platform/vpc/zeroed_bytes.h"

namespace vpc {

constexpr uint32_t REAL_MEMORY_SIZE = 0x100000;
using pc::WINDOW_SEGMENT;
constexpr uint32_t WINDOW_SIZE = 0x10000;
// TotalMemory may claim up to 4 GB; the virtual card gets at most this much,
// more than any mode's page needs, so that a profile cannot make every mode
// set clear gigabytes of host memory. Window positions past it are refused.
constexpr uint32_t MOST_VIDEO_MEMORY = 64u << 20;

// The video BIOS ROM at C000h: the window function of WinFuncPtr (and a
// bare far return for cards whose window function is inert), the
// protected-mode table of 4F0Ah, the three character sets of AX=1130h, and
// the copy of the controller block that the far pointers of function 00h
// point into.
constexpr uint16_t ROM_SEGMENT = 0xC000;
constexpr uint16_t ROM_WIN_FUNC = 0x0010;
constexpr uint16_t ROM_INERT_WIN_FUNC = 0x0020;
constexpr uint16_t ROM_PM_TABLE = 0x0100;
constexpr uint16_t ROM_FONT_8X8 = 0x1000;   // 256 x 8 bytes
constexpr uint16_t ROM_FONT_8X14 = 0x1800;  // 256 x 14 bytes
constexpr uint16_t ROM_FONT_8X16 = 0x2600;  // 256 x 16 bytes
constexpr uint16_t ROM_CONTROLLER = 0x4000;

constexpr uint32_t HUNDREDTHS_PER_DAY = 24u * 360000u;
constexpr uint32_t NO_KEY_LIMIT = 60 * 100;  // one wait this long without a key: none can come
constexpr int HANDLE_COUNT = 20;             // DOS handle table; 0-4 are the standard devices
constexpr int FIRST_FILE_HANDLE = 5;

struct OpenFile {
    int fd = -1;
    bool readable = false, writable = false;
    std::string name;  // the host name, for the injected close faults
};

struct Machine {
    Card card;
    Options options;
    ZeroedBytes memory;  // the first megabyte
    // The card's video memory and, past its end, one window's worth of bytes
    // that nothing shows or reads: the window pointer stays addressable for
    // 64 KB at every position.
    ZeroedBytes videoStore;
    std::span<uint8_t> video;   // the card's video memory
    uint32_t videoWritten = 0;  // video memory from here on is still zero since the last clear

    // Video mode.
    int mode = 3;
    int textColumns = 80;  // 0 in graphics modes
    std::array<uint8_t, 256> modeInfo{};
    uint32_t windowBase = 0;         // video memory byte at A000:0000 for writes; set by PlaceWindow
    uint32_t readBase = 0;           // ... for reads (a card may have separate windows)
    bool windowReadable = true;      // some window at A000h can be read
    uint16_t realGranularityKb = 0;  // the set mode's real bank step; 0: as its block says
    int bankCalls = 0;
    int modeInfoCalls = 0;

    // What the display scans and where video memory is linear; every mode set resets them.
    uint32_t lfbBase = 0;                    // physical address of the frame buffer after 4F02h with bit 14; 0: none
    uint32_t scanPitch = 0;                  // bytes per scan line (4F06h); the block's at the mode set
    uint32_t displayStart = 0;               // video memory byte shown top left (4F07h)
    uint16_t startPixel = 0, startLine = 0;  // the display start as 4F07h gives it back
    bool flipScheduled = false;              // a 4F07h BL=02h flip was asked for since the mode set

    // VGA DAC.
    uint8_t dac[256][3] = {};
    uint8_t dacBits = 6;  // bits per primary (4F08h); 6 after every mode set
    uint8_t writeIndex = 0, writeComponent = 0;
    uint8_t readIndex = 0, readComponent = 0;
    bool dacReading = false;
    uint8_t retraceToggle = 0;

    // Mouse driver.
    uint16_t mouseMask = 0;
    pc::MouseWords* mouseWords = nullptr;
    MouseRange mouseColumns{0, 639}, mouseRows{0, 199};

    // DOS files.
    OpenFile files[HANDLE_COUNT];
    long diskFullAfter = -1;  // bytes that still fit; negative: never full
    bool readOnlyDirectory = false;
    std::string closeFaultName;  // the file whose close fails, any case; empty: none
    int closeFaultAt = 0;        // at its closeFaultAt-th close for writing
    std::string readFaultName;   // the file whose reads fail, any case; empty: none
    // Host names of entries removed or renamed away, by directory and lower-case name.
    std::map<std::string, std::string> tunnelledNames;

    // Clock and keyboard.
    uint32_t elapsed = 0;  // hundredths since start = keyboard polls
    std::vector<ScriptKey> script;
    size_t nextScriptKey = 0;
    std::deque<std::array<uint8_t, 2>> keyBuffer;
    uint32_t waitStart = 0;            // elapsed at the start of the current wait
    std::vector<uint32_t> timedWaits;  // elapsed at the start of every timed wait

    std::string text;  // text-mode output
    int shots = 0;
};

Machine& TheMachine();

// Parts that set each other up.
void ResetMemory();
// Gives the video memory size bytes (and the window's tail) and places the window at 0.
void ResetVideoMemory(uint32_t size);
// Moves the window to video memory byte base (base < video.Size()).
void PlaceWindow(uint32_t base);
// Zeroes the video memory, as a mode set without its keep bit does.
void ClearVideoMemory();
void LoadRomFonts(uint8_t* memory);
void LoadDefaultPalette();
// A DAC component as the display shows it, in 8 bits, for the DAC's width now.
uint8_t ShownComponent(uint8_t component);
void ResetFiles();
void ResetKeyboard(std::vector<ScriptKey> script);
void RemoveOldShots(const std::string& dir);
void WriteShot();
// Sets a standard VGA mode (03h, 12h, 13h, the text modes); false when unknown.
bool SetVgaMode(uint8_t mode, bool clear);
// What the program does on its way out, for the ends the machine makes
// itself (a closed window, a failed screenshot): the mouse handler
// unregistered, then mode 01h and 03h.
void ReturnToTextMode();
void VbeCall(pc::Regs& r, void* block, uint16_t blockLen);
// VBE functions 04h, 06h to 0Ah (AL of r), each answering in r.
void VbeState(pc::Regs& r, void* block, uint16_t blockLen);
void ScanLineLength(pc::Regs& r);
void DisplayStart(pc::Regs& r);
void DacWidth(pc::Regs& r);
void PaletteData(pc::Regs& r, void* block, uint16_t blockLen);
void ProtectedModeTable(pc::Regs& r);
// 4F05h for a window function's far call too.
void WindowControl(pc::Regs& r);
// Sets a VBE or VGA mode as 4F02h does, without the linear frame buffer; false when it cannot.
bool SetCardMode(uint16_t number, bool clear);
// The ROM's code and tables: window functions and the protected-mode table.
void LoadRomCode(uint8_t* memory);
// The set mode's 4F01h block: its window, what the window can do, its bank
// step (realGranularityKb 0: the block's); the window goes to 0.
void TakeModeBlock(const std::array<uint8_t, 256>& info, uint16_t realGranularityKb);
void InstallControllerCopy();
// Ports 40h and 43h: PIT channel 0, counting at 1193182 Hz on the virtual clock.
void PitControl(uint8_t value);
uint8_t PitRead();

}  // namespace vpc
