// The VBE BIOS: functions 00h, 01h, 02h, 03h, 05h and 15h answered from the card profile; the others pass on.
#include <algorithm>
#include <cstring>

#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"
#include "platform/pc.h"
#include "platform/capture/capture_layout.h"

namespace vpc {

namespace {

constexpr uint16_t kDone = 0x004F;
constexpr uint16_t kFailed = 0x014F;

bool isInnerPointer(const uint8_t* field) { return ReadLe16(field + 2) == 0 && ReadLe16(field) < vbe::kControllerSize; }

// The far pointer fields of the block by version.
int pointerFields(uint16_t version, int fields[5]) {
    int n = 0;
    fields[n++] = vbe::kOemString;
    fields[n++] = vbe::kModeList;
    if (version >= 0x0200) {
        fields[n++] = vbe::kOemVendor;
        fields[n++] = vbe::kOemProduct;
        fields[n++] = vbe::kOemRevision;
    }
    return n;
}

// The block as the BIOS hands it out: pointers into it lead to its copy in the ROM.
std::array<uint8_t, 512> resolvedController(const Card& card) {
    std::array<uint8_t, 512> block = card.controller;
    int fields[5];
    int n = pointerFields(card.version(), fields);
    for (int i = 0; i < n; ++i) {
        uint8_t* field = &block[fields[i]];
        if (!isInnerPointer(field)) continue;
        WriteLe16(field, static_cast<uint16_t>(kRomController + ReadLe16(field)));
        WriteLe16(field + 2, kRomSegment);
    }
    return block;
}

void controllerInfo(pc::Regs& r, void* block, uint16_t blockLen) {
    const Card& card = machine().card;
    std::array<uint8_t, 512> answer = resolvedController(card);
    // Only a caller that presets "VBE2" gets the 512-byte block of VBE 2.0;
    // any other caller, and every VBE 1.2 BIOS, gets the 256 bytes of VBE 1.x.
    bool askedForVbe2 = blockLen >= 4 && std::memcmp(block, "VBE2", 4) == 0;
    uint16_t size = card.version() >= 0x0200 && askedForVbe2 ? 512 : 256;
    if (blockLen) std::memcpy(block, answer.data(), std::min(size, blockLen));
    r.ax = kDone;
}

// A capture notes the AX its BIOS gave for modes it did not answer where
// that was not 014Fh (a Bochs VBE BIOS gives 0100h); such a card fails so.
uint16_t modeInfoFailure(const Card& card) {
    const uint8_t* block = card.controller.data();
    bool noted = std::memcmp(block + capture::kNoteAt, "VBEDUMP", 8) == 0 && ReadLe16(block + capture::kNoteOddFailures) != 0;
    return noted ? ReadLe16(block + capture::kNoteOddFailureAx) : kFailed;
}

void modeInfo(pc::Regs& r, void* block, uint16_t blockLen) {
    ++machine().modeInfoCalls;
    const CardMode* mode = machine().card.find(r.cx & 0x3FFF);
    if (!mode) {
        r.ax = modeInfoFailure(machine().card);
        return;
    }
    if (blockLen) std::memcpy(block, mode->info.data(), std::min<uint16_t>(256, blockLen));
    r.ax = kDone;
}

// The mode's linear frame buffer: where attribute bit 7 is set and
// PhysBasePtr is not 0, the physical address of video memory byte 0.
uint32_t linearBase(const CardMode& mode) {
    ModeInfoBlock info = DecodeModeInfo(mode.info.data());
    uint32_t base = uint32_t{info.physBaseHigh} << 16 | info.physBaseLow;
    return info.modeAttributes & vbe::kLinearBuffer ? base : 0;
}

void setMode(pc::Regs& r) {
    Machine& m = machine();
    uint16_t number = r.bx & 0x3FFF;
    bool clear = (r.bx & 0x8000) == 0;
    r.ax = kFailed;
    if (r.bx & 0x4000) {
        const CardMode* mode = m.card.find(number);
        uint32_t base = mode ? linearBase(*mode) : 0;
        if (number < 0x100 || base == 0 || m.card.faults.lfb == CardFaults::Lfb::refused) return;
        if (!setCardMode(number, clear)) return;
        m.lfbBase = base;
        r.ax = kDone;
        return;
    }
    if (setCardMode(number, clear)) r.ax = kDone;
}

// Window granularity in bytes, as the hardware steps; 0 (which no real card
// reports, and a text mode's empty block has) counts as 64 KB.
uint32_t granularityBytes() {
    const Machine& m = machine();
    uint16_t kb = m.realGranularityKb ? m.realGranularityKb : DecodeModeInfo(m.modeInfo.data()).winGranularity;
    return uint32_t{kb ? kb : uint16_t{64}} * 1024;
}

}  // namespace

// A position past the end of video memory is refused and changes nothing.
void windowControl(pc::Regs& r) {
    Machine& m = machine();
    ++m.bankCalls;
    uint8_t window = static_cast<uint8_t>(r.bx);
    uint8_t action = static_cast<uint8_t>(r.bx >> 8);
    r.ax = kFailed;
    if (window > 1) return;
    // Window B exists only where the mode says so (WinBAttributes bit 0).
    if (window == 1 && !(m.modeInfo[vbe::kWinBAttributes] & 0x01)) return;
    uint8_t attributes = m.modeInfo[window == 0 ? vbe::kWinAAttributes : vbe::kWinBAttributes];
    bool reads = attributes & 0x02, writes = attributes & 0x04;
    if (action == 0x01) {
        r.dx = static_cast<uint16_t>((writes || !reads ? m.windowBase : m.readBase) / granularityBytes());
        r.ax = kDone;
        return;
    }
    if (action != 0x00) return;
    uint64_t offset = uint64_t{r.dx} * granularityBytes();
    if (offset >= m.video.size()) return;
    // The VGA modes (numbers below 100h) have no banks: a BIOS that takes the
    // position there (the Cirrus SeaVGABIOS does) leaves the window at 0.
    if (m.mode < 0x100) {
        r.ax = kDone;
        return;
    }
    // A window moves what it can do: reads, writes or both.
    if (writes) placeWindow(static_cast<uint32_t>(offset));
    if (reads) m.readBase = static_cast<uint32_t>(offset);
    r.ax = kDone;
}

namespace {

// VBE/DDC: BL=00h tells that DDC2 exists, BL=01h gives EDID block 0.
void displayData(pc::Regs& r, void* block, uint16_t blockLen) {
    const Card& card = machine().card;
    uint8_t function = static_cast<uint8_t>(r.bx);
    r.ax = kFailed;
    if (card.edid.empty()) return;
    if (function == 0x00) {
        r.bx = 0x0102;  // 1 s for a block, DDC2 supported
        r.ax = kDone;
    } else if (function == 0x01 && r.dx == 0) {
        if (blockLen) std::memcpy(block, card.edid.data(), std::min<size_t>(card.edid.size(), blockLen));
        r.ax = kDone;
    }
}

}  // namespace

bool setCardMode(uint16_t number, bool clear) {
    Machine& m = machine();
    if (number < 0x100 && setVgaMode(static_cast<uint8_t>(number), clear)) return true;
    // Other VGA numbers are set only where the card answers for them, as a
    // captured BIOS that lists 0Dh or 6Ah does.
    const CardMode* mode = m.card.find(number);
    if (!mode || !mode->settable || !(DecodeModeInfo(mode->info.data()).modeAttributes & vbe::kSupported)) return false;
    m.mode = number;
    m.textColumns = 0;
    takeModeBlock(mode->info, mode->realGranularityKb);
    if (clear) clearVideoMemory();
    loadDefaultPalette();
    return true;
}

void takeModeBlock(const std::array<uint8_t, 256>& info, uint16_t realGranularityKb) {
    Machine& m = machine();
    m.modeInfo = info;
    m.realGranularityKb = realGranularityKb;
    placeWindow(0);
    m.readBase = 0;
    // Windows A and B both lie at A000h; a text mode's empty block leaves the window readable.
    // Bit 0 is not asked: from VBE 2.0 on it says whether a window moves, not whether it exists.
    ModeInfoBlock block = DecodeModeInfo(info.data());
    bool textMode = block.modeAttributes == 0;
    m.windowReadable = textMode || ((block.winAAttributes | block.winBAttributes) & 0x02);
    m.lfbBase = 0;
    m.scanPitch = block.bytesPerScanLine;
    m.displayStart = 0;
    m.startPixel = m.startLine = 0;
    m.flipScheduled = false;
    m.dacBits = 6;
}

void installControllerCopy() {
    Machine& m = machine();
    if (!m.card.hasVbe) return;
    std::array<uint8_t, 512> block = resolvedController(m.card);
    std::memcpy(&m.memory[(uint32_t{kRomSegment} << 4) + kRomController], block.data(), block.size());
}

void vbeCall(pc::Regs& r, void* block, uint16_t blockLen) {
    switch (r.ax & 0xFF) {
    case 0x00: controllerInfo(r, block, blockLen); break;
    case 0x01: modeInfo(r, block, blockLen); break;
    case 0x02: setMode(r); break;
    case 0x03:
        r.bx = static_cast<uint16_t>(machine().mode);
        r.ax = kDone;
        break;
    case 0x04: vbeState(r, block, blockLen); break;
    case 0x05: windowControl(r); break;
    case 0x06: scanLineLength(r); break;
    case 0x07: displayStart(r); break;
    case 0x08: dacWidth(r); break;
    case 0x09: paletteData(r, block, blockLen); break;
    case 0x0A: protectedModeTable(r); break;
    case 0x15: displayData(r, block, blockLen); break;
    default: r.ax = kFailed; break;
    }
}

int bankCallCount() { return machine().bankCalls; }
int modeInfoCallCount() { return machine().modeInfoCalls; }
uint32_t windowOffset() { return machine().windowBase; }

}  // namespace vpc
