// The card report's facts: the controller's mode list and each mode's fields, sizes inferred where empty.
#include "vbedump/card_facts.h"

using namespace capture;

namespace {

// Width, height and bits of the VBE 1.2 standard numbers (text modes in characters).
struct StandardMode {
    uint16_t mode, width, height;
    uint8_t bpp;
};
// Each number occurs once, so ModeFactsOf can scan to the end without a later row replacing its
// match. 15 bits stay apart from 16 here; ExpectedPitch is where they become equal.
constexpr StandardMode STANDARD_MODES[] = {
    {0x100, 640, 400, 8},   {0x101, 640, 480, 8},    {0x102, 800, 600, 4},    {0x103, 800, 600, 8},
    {0x104, 1024, 768, 4},  {0x105, 1024, 768, 8},   {0x106, 1280, 1024, 4},  {0x107, 1280, 1024, 8},
    {0x108, 80, 60, 4},     {0x109, 132, 25, 4},     {0x10A, 132, 43, 4},     {0x10B, 132, 50, 4},
    {0x10C, 132, 60, 4},    {0x10D, 320, 200, 15},   {0x10E, 320, 200, 16},   {0x10F, 320, 200, 24},
    {0x110, 640, 480, 15},  {0x111, 640, 480, 16},   {0x112, 640, 480, 24},   {0x113, 800, 600, 15},
    {0x114, 800, 600, 16},  {0x115, 800, 600, 24},   {0x116, 1024, 768, 15},  {0x117, 1024, 768, 16},
    {0x118, 1024, 768, 24}, {0x119, 1280, 1024, 15}, {0x11A, 1280, 1024, 16}, {0x11B, 1280, 1024, 24},
};

}  // namespace

// Walks the list in place, from the offset its pointer gives, and copies the numbers into list.
// Entries of modes and answered at or past count are left unset, so loops must stop at count.
void ReadControllerModeList(const uint8_t* block, ControllerModeList& list) {
    list.target = PointerTargetOf(block, MODE_LIST);
    list.count = 0;
    // With no pointer, or one that leads outside, there is no list to walk. ended is then true,
    // which keeps ListWarnings from reporting a missing end mark.
    list.ended = list.target != PointerTarget::INSIDE;
    if (list.target != PointerTarget::INSIDE) return;
    // Both bounds matter: the first keeps a two-byte read inside the block, the second protects
    // the arrays, since a pointer may lead below LIST_AT, where more entries would fit than they
    // hold.
    for (uint16_t at = ReadLe16(block + MODE_LIST); at + 2u <= CONTROLLER_SIZE && list.count < MOST_LISTED; at += 2) {
        uint16_t mode = ReadLe16(block + at);
        if (mode == 0xFFFF) {
            list.ended = true;
            return;
        }
        list.answered[list.count] = false;
        list.modes[list.count++] = mode;
    }
}

// Repeating the call for a mode changes nothing, so the table and the warnings can both use it to
// learn whether the mode is listed.
bool MarkListed(ControllerModeList& list, uint16_t mode) {
    bool listed = false;
    for (uint16_t i = 0; i < list.count; ++i) {
        if (list.modes[i] != mode) continue;
        list.answered[i] = true;
        listed = true;
    }
    return listed;
}

ModeFacts ModeFactsOf(uint16_t number, const uint8_t* info) {
    ModeFacts f;
    f.number = number;
    ModeInfoBlock block = DecodeModeInfo(info);
    f.attributes = block.modeAttributes;
    f.winA = block.winAAttributes;
    f.winB = block.winBAttributes;
    f.granularity = block.winGranularity;
    f.winSize = block.winSize;
    f.pitch = block.bytesPerScanLine;
    f.width = block.xResolution;
    f.height = block.yResolution;
    f.bpp = block.bitsPerPixel;
    f.model = block.memoryModel;
    f.pages = block.numberOfImagePages;
    // One zero among the size fields is enough to count the block as empty, even with the
    // optional-info bit set.
    f.empty = !(f.attributes & OPTIONAL_INFO) || f.width == 0 || f.height == 0 || f.bpp == 0;
    f.inferred = false;
    if (!f.empty) return f;
    // Only width, height and bits are replaced; pitch, model and pages stay as the block gave
    // them. A number that isn't in the table leaves inferred false, which the report shows as an
    // unknown size.
    for (const StandardMode& s : STANDARD_MODES) {
        if (s.mode != number) continue;
        f.width = s.width;
        f.height = s.height;
        f.bpp = s.bpp;
        f.inferred = true;
    }
    return f;
}

// Text takes two bytes a character, so 132 columns need 264. Planar counts one plane at a bit per
// pixel, so 800 pixels need 100. Other models use the full depth, with 15 bits stored as 16: 640
// pixels need 1280 bytes. Part bytes round up.
uint32_t ExpectedPitch(const ModeFacts& f) {
    if (f.model == MODEL_TEXT) return uint32_t{f.width} * 2;
    if (f.model == MODEL_PLANAR) return (uint32_t{f.width} + 7) / 8;
    uint32_t bits = f.bpp == 15 ? 16 : f.bpp;
    return (uint32_t{f.width} * bits + 7) / 8;
}
