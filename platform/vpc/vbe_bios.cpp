// The VBE BIOS: functions 00h, 01h, 02h, 03h, 05h and 15h answered from the card profile; the others pass on.
#include <algorithm>
#include <cstring>

#include "platform/capture/capture_layout.h"
#include "platform/pc.h"
#include "platform/vpc/machine.h"
#include "platform/vpc/vbe_layout.h"

namespace vpc {

namespace {

constexpr uint16_t DONE = 0x004F;
constexpr uint16_t FAILED = 0x014F;

bool IsInnerPointer(const uint8_t* field) { return ReadLe16(field + 2) == 0 && ReadLe16(field) < vbe::CONTROLLER_SIZE; }

// The far pointer fields of the block by version.
int PointerFields(uint16_t version, int fields[5]) {
    int n = 0;
    fields[n++] = vbe::OEM_STRING;
    fields[n++] = vbe::MODE_LIST;
    if (version >= 0x0200) {
        fields[n++] = vbe::OEM_VENDOR;
        fields[n++] = vbe::OEM_PRODUCT;
        fields[n++] = vbe::OEM_REVISION;
    }
    return n;
}

// The block as the BIOS hands it out: pointers into it lead to its copy in the ROM.
std::array<uint8_t, 512> ResolvedController(const Card& card) {
    std::array<uint8_t, 512> block = card.controller;
    int fields[5];
    int n = PointerFields(card.Version(), fields);
    for (int i = 0; i < n; ++i) {
        uint8_t* field = &block[fields[i]];
        if (!IsInnerPointer(field)) continue;
        WriteLe16(field, static_cast<uint16_t>(ROM_CONTROLLER + ReadLe16(field)));
        WriteLe16(field + 2, ROM_SEGMENT);
    }
    return block;
}

void ControllerInfo(pc::Regs& r, void* block, uint16_t blockLen) {
    const Card& card = TheMachine().card;
    std::array<uint8_t, 512> answer = ResolvedController(card);
    // Only a caller that presets "VBE2" gets the 512-byte block of VBE 2.0;
    // any other caller, and every VBE 1.2 BIOS, gets the 256 bytes of VBE 1.x.
    bool askedForVbe2 = blockLen >= 4 && std::memcmp(block, "VBE2", 4) == 0;
    uint16_t size = card.Version() >= 0x0200 && askedForVbe2 ? 512 : 256;
    if (blockLen) std::memcpy(block, answer.data(), std::min(size, blockLen));
    r.ax = DONE;
}

// A capture notes the AX its BIOS gave for modes it did not answer where
// that was not 014Fh (a Bochs VBE BIOS gives 0100h); such a card fails so.
uint16_t ModeInfoFailure(const Card& card) {
    const uint8_t* block = card.controller.data();
    bool noted =
        std::memcmp(block + capture::NOTE_AT, "VBEDUMP", 8) == 0 && ReadLe16(block + capture::NOTE_ODD_FAILURES) != 0;
    return noted ? ReadLe16(block + capture::NOTE_ODD_FAILURE_AX) : FAILED;
}

void ModeInfo(pc::Regs& r, void* block, uint16_t blockLen) {
    ++TheMachine().modeInfoCalls;
    const CardMode* mode = TheMachine().card.Find(r.cx & 0x3FFF);
    if (!mode) {
        r.ax = ModeInfoFailure(TheMachine().card);
        return;
    }
    if (blockLen) std::memcpy(block, mode->info.data(), std::min<uint16_t>(256, blockLen));
    r.ax = DONE;
}

// The mode's linear frame buffer: where attribute bit 7 is set and
// PhysBasePtr is not 0, the physical address of video memory byte 0.
uint32_t LinearBase(const CardMode& mode) {
    ModeInfoBlock info = DecodeModeInfo(mode.info.data());
    uint32_t base = uint32_t{info.physBaseHigh} << 16 | info.physBaseLow;
    return info.modeAttributes & vbe::LINEAR_BUFFER ? base : 0;
}

void SetMode(pc::Regs& r) {
    Machine& m = TheMachine();
    uint16_t number = r.bx & 0x3FFF;
    bool clear = (r.bx & 0x8000) == 0;
    r.ax = FAILED;
    if (r.bx & 0x4000) {
        const CardMode* mode = m.card.Find(number);
        uint32_t base = mode ? LinearBase(*mode) : 0;
        if (number < 0x100 || base == 0 || m.card.faults.lfb == CardFaults::Lfb::REFUSED) return;
        if (!SetCardMode(number, clear)) return;
        m.lfbBase = base;
        r.ax = DONE;
        return;
    }
    if (SetCardMode(number, clear)) r.ax = DONE;
}

// Window granularity in bytes, as the hardware steps; 0 (which no real card
// reports, and a text mode's empty block has) counts as 64 KB.
uint32_t GranularityBytes() {
    const Machine& m = TheMachine();
    uint16_t kb = m.realGranularityKb ? m.realGranularityKb : DecodeModeInfo(m.modeInfo.data()).winGranularity;
    return uint32_t{kb ? kb : uint16_t{64}} * 1024;
}

}  // namespace

// A position past the end of video memory is refused and changes nothing.
void WindowControl(pc::Regs& r) {
    Machine& m = TheMachine();
    ++m.bankCalls;
    uint8_t window = static_cast<uint8_t>(r.bx);
    uint8_t action = static_cast<uint8_t>(r.bx >> 8);
    r.ax = FAILED;
    if (window > 1) return;
    // Window B exists only where the mode says so (WinBAttributes bit 0).
    if (window == 1 && !(m.modeInfo[vbe::WIN_B_ATTRIBUTES] & 0x01)) return;
    uint8_t attributes = m.modeInfo[window == 0 ? vbe::WIN_A_ATTRIBUTES : vbe::WIN_B_ATTRIBUTES];
    bool reads = attributes & 0x02, writes = attributes & 0x04;
    if (action == 0x01) {
        r.dx = static_cast<uint16_t>((writes || !reads ? m.windowBase : m.readBase) / GranularityBytes());
        r.ax = DONE;
        return;
    }
    if (action != 0x00) return;
    uint64_t offset = uint64_t{r.dx} * GranularityBytes();
    if (offset >= m.video.size()) return;
    // The VGA modes (numbers below 100h) have no banks: a BIOS that takes the
    // position there (the Cirrus SeaVGABIOS does) leaves the window at 0.
    if (m.mode < 0x100) {
        r.ax = DONE;
        return;
    }
    // A window moves what it can do: reads, writes or both.
    if (writes) PlaceWindow(static_cast<uint32_t>(offset));
    if (reads) m.readBase = static_cast<uint32_t>(offset);
    r.ax = DONE;
}

namespace {

// VBE/DDC: BL=00h tells that DDC2 exists, BL=01h gives EDID block 0.
void DisplayData(pc::Regs& r, void* block, uint16_t blockLen) {
    const Card& card = TheMachine().card;
    uint8_t function = static_cast<uint8_t>(r.bx);
    r.ax = FAILED;
    if (card.edid.empty()) return;
    if (function == 0x00) {
        r.bx = 0x0102;  // 1 s for a block, DDC2 supported
        r.ax = DONE;
    } else if (function == 0x01 && r.dx == 0) {
        if (blockLen) std::memcpy(block, card.edid.data(), std::min<size_t>(card.edid.size(), blockLen));
        r.ax = DONE;
    }
}

}  // namespace

bool SetCardMode(uint16_t number, bool clear) {
    Machine& m = TheMachine();
    if (number < 0x100 && SetVgaMode(static_cast<uint8_t>(number), clear)) return true;
    // Other VGA numbers are set only where the card answers for them, as a
    // captured BIOS that lists 0Dh or 6Ah does.
    const CardMode* mode = m.card.Find(number);
    if (!mode || !mode->settable || !(DecodeModeInfo(mode->info.data()).modeAttributes & vbe::SUPPORTED)) return false;
    m.mode = number;
    m.textColumns = 0;
    TakeModeBlock(mode->info, mode->realGranularityKb);
    if (clear) ClearVideoMemory();
    LoadDefaultPalette();
    return true;
}

void TakeModeBlock(const std::array<uint8_t, 256>& info, uint16_t realGranularityKb) {
    Machine& m = TheMachine();
    m.modeInfo = info;
    m.realGranularityKb = realGranularityKb;
    PlaceWindow(0);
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

void InstallControllerCopy() {
    Machine& m = TheMachine();
    if (!m.card.hasVbe) return;
    std::array<uint8_t, 512> block = ResolvedController(m.card);
    std::memcpy(&m.memory[(uint32_t{ROM_SEGMENT} << 4) + ROM_CONTROLLER], block.data(), block.size());
}

void VbeCall(pc::Regs& r, void* block, uint16_t blockLen) {
    switch (r.ax & 0xFF) {
        case 0x00: ControllerInfo(r, block, blockLen); break;
        case 0x01: ModeInfo(r, block, blockLen); break;
        case 0x02: SetMode(r); break;
        case 0x03:
            r.bx = static_cast<uint16_t>(TheMachine().mode);
            r.ax = DONE;
            break;
        case 0x04: VbeState(r, block, blockLen); break;
        case 0x05: WindowControl(r); break;
        case 0x06: ScanLineLength(r); break;
        case 0x07: DisplayStart(r); break;
        case 0x08: DacWidth(r); break;
        case 0x09: PaletteData(r, block, blockLen); break;
        case 0x0A: ProtectedModeTable(r); break;
        case 0x15: DisplayData(r, block, blockLen); break;
        default: r.ax = FAILED; break;
    }
}

int BankCallCount() { return TheMachine().bankCalls; }
int ModeInfoCallCount() { return TheMachine().modeInfoCalls; }
uint32_t WindowOffset() { return TheMachine().windowBase; }

}  // namespace vpc
