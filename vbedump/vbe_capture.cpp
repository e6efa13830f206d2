// The VBE answers of the machine, made into a self-contained card capture.
#include "vbedump/vbe_capture.h"

#include "platform/capture/capture_layout.h"
#include "platform/pc.h"

using namespace capture;

namespace {

// The order matters: ReadBehindPointers reads only the first entry before VBE 2.0, and the index
// also picks the string's slot in the block.
constexpr uint16_t STRING_FIELDS[] = {OEM_STRING, OEM_VENDOR, OEM_PRODUCT, OEM_REVISION};
constexpr uint16_t STRING_COUNT = sizeof STRING_FIELDS / sizeof STRING_FIELDS[0];

void Zero(uint8_t* bytes, uint16_t len) { __builtin_memset(bytes, 0, len); }

uint8_t FarByte(uint16_t seg, uint16_t off) {
    uint8_t b;
    pc::FarRead(seg, off, &b, 1);
    return b;
}

// Holds what lies behind the block's pointers between reading and rewriting. listed may exceed
// LIST_ROOM, while list has only the first LIST_ROOM entries, so it must not be used as an index
// bound alone.
struct Copied {
    uint16_t list[LIST_ROOM];
    uint16_t listed;  // entries seen before FFFFh, up to the walk's bound
    bool ended;
    bool inCallerBuffer;
    uint8_t strings[STRING_COUNT][STRING_SLOT];
    bool present[STRING_COUNT];
};

// A BIOS may point the list into the very block it was handed: then
// changing the block changes what the pointer shows.
bool PointsIntoBlock(uint8_t* block, uint16_t seg, uint16_t off) {
    uint8_t before = FarByte(seg, off);
    // Inverting changes every byte, so one probed byte is enough: 01h reads back as FEh if it lies
    // in the block. The second pass inverts again and leaves the block as it was.
    for (uint16_t i = 0; i < CONTROLLER_SIZE; ++i) block[i] = static_cast<uint8_t>(~block[i]);
    uint8_t after = FarByte(seg, off);
    for (uint16_t i = 0; i < CONTROLLER_SIZE; ++i) block[i] = static_cast<uint8_t>(~block[i]);
    return after != before;
}

// Reads everything behind the pointers first: the copies then overwrite the
// areas where a BIOS may have put it.
void ReadBehindPointers(uint8_t* block, Copied& c) {
    uint16_t seg = ReadLe16(block + MODE_LIST + 2), off = ReadLe16(block + MODE_LIST);
    c.listed = 0;
    // Counts as ended, so a missing list is not noted as one that lacks its FFFFh.
    c.ended = seg == 0 && off == 0;  // no list at all
    // The bound stops the walk on a list without FFFFh; ended then stays false and becomes
    // NOTE_LIST_UNENDED.
    while (!c.ended && c.listed < LIST_WALK_BOUND) {
        uint16_t at = static_cast<uint16_t>(off + 2 * c.listed);
        uint16_t mode = static_cast<uint16_t>(FarByte(seg, at) | FarByte(seg, static_cast<uint16_t>(at + 1)) << 8);
        if (mode == 0xFFFF) {
            c.ended = true;
            break;
        }
        if (c.listed < LIST_ROOM) c.list[c.listed] = mode;
        // Goes on counting past the room in list, so that the note can tell how long the BIOS's
        // list really was.
        ++c.listed;
    }
    c.inCallerBuffer = PointsIntoBlock(block, seg, off);

    // Before VBE 2.0 the vendor, product and revision fields are not defined, and following them
    // could read anything.
    uint16_t fields = ReadLe16(block + VERSION) >= 0x0200 ? STRING_COUNT : 1;
    for (uint16_t i = 0; i < STRING_COUNT; ++i) {
        Zero(c.strings[i], STRING_SLOT);
        seg = ReadLe16(block + STRING_FIELDS[i] + 2);
        off = ReadLe16(block + STRING_FIELDS[i]);
        c.present[i] = i < fields && (seg != 0 || off != 0);
        if (!c.present[i]) continue;
        // Stops one short of the slot, whose last byte keeps the 0 from Zero, so a longer string
        // is cut but still ended.
        for (uint16_t n = 0; n + 1u < STRING_SLOT; ++n) {
            uint8_t b = FarByte(seg, static_cast<uint16_t>(off + n));
            if (b == 0) break;
            c.strings[i][n] = b;
        }
    }
}

// Stores an offset from the block's start with segment 0, so the pointer holds wherever the
// capture is loaded.
void PointInside(uint8_t* block, uint16_t field, uint16_t at) {
    WriteLe16(block + field, at);
    WriteLe16(block + field + 2, 0);
}

void WriteCopies(uint8_t* block, const Copied& c) {
    // Wipes whatever the BIOS put in this area, so everything has to be in c by now.
    Zero(block + LIST_AT, CONTROLLER_SIZE - LIST_AT);
    uint16_t kept = c.listed < LIST_ROOM ? c.listed : LIST_ROOM;
    for (uint16_t i = 0; i < kept; ++i) WriteLe16(block + LIST_AT + 2 * i, c.list[i]);
    // With a full list this is the word after LIST_ROOM entries, so the layout needs room for
    // LIST_ROOM + 1.
    WriteLe16(block + LIST_AT + 2 * kept, 0xFFFF);
    PointInside(block, MODE_LIST, LIST_AT);
    for (uint16_t i = 0; i < STRING_COUNT; ++i) {
        if (!c.present[i]) continue;
        uint16_t at = static_cast<uint16_t>(STRINGS_AT + i * STRING_SLOT);
        for (uint16_t n = 0; n < STRING_SLOT; ++n) block[at + n] = c.strings[i][n];
        PointInside(block, STRING_FIELDS[i], at);
    }
    const char note[] = "VBEDUMP";
    // Eight bytes: the seven letters and the closing 0.
    for (uint16_t i = 0; i < 8; ++i) block[NOTE_AT + i] = static_cast<uint8_t>(note[i]);
    WriteLe16(block + NOTE_LIST_COUNT, c.listed);
    block[NOTE_FLAGS] =
        static_cast<uint8_t>((c.inCallerBuffer ? NOTE_LIST_IN_CALLER_BUFFER : 0) | (c.ended ? 0 : NOTE_LIST_UNENDED));
}

}  // namespace

bool CaptureController(uint8_t block[512]) {
    Zero(block, CONTROLLER_SIZE);
    // VBE2 on entry asks the BIOS for the 2.0 block of 512 bytes; a BIOS that answers puts VESA in
    // its place.
    block[0] = 'V';
    block[1] = 'B';
    block[2] = 'E';
    block[3] = '2';
    pc::Regs r = {};
    r.ax = 0x4F00;
    pc::Int10(r, block, CONTROLLER_SIZE);
    if (r.ax != ANSWERED || block[0] != 'V' || block[1] != 'E' || block[2] != 'S' || block[3] != 'A') return false;
    // Static to keep it off the stack; its old contents do no harm, as the fields used are filled
    // again on each call.
    static Copied copied;
    ReadBehindPointers(block, copied);
    WriteCopies(block, copied);
    return true;
}

// Gives the smallest number not yet asked, from the probed range and the block's list together.
// Modes thus come in ascending order and once each, even if listed twice or out of order. mode is
// the last one given, and is left alone when the answer is false.
bool NextModeToAsk(const uint8_t block[512], bool first, uint16_t& mode) {
    // In 32 bits, so that FFFFh + 1 does not wrap to 0 and start over.
    uint32_t from = first ? 0 : uint32_t{mode} + 1;
    // Above any 16-bit number, so it means that none was found.
    uint32_t next = 0x10000;
    if (from <= LAST_PROBED_MODE) next = from < FIRST_PROBED_MODE ? FIRST_PROBED_MODE : from;
    for (uint16_t i = 0; i < LIST_ROOM; ++i) {
        uint16_t listed = ReadLe16(block + LIST_AT + 2 * i);
        if (listed == 0xFFFF) break;
        // With 110h asked last and the probed range behind, a list of 115h, 112h takes 115h first,
        // then the lower 112h.
        if (listed >= from && listed < next) next = listed;
    }
    if (next > 0xFFFF) return false;
    mode = static_cast<uint16_t>(next);
    return true;
}
