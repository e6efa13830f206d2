// CARDCAP.COM: records the VBE answers of the card it runs on as a card profile capture.
// It writes CARD.VBE: the controller block of function 00h as the program asks
// for it (no "VBE2" request), then a u16 mode number and the 256-byte
// ModeInfoBlock of every mode from 100h to 3FFFh that function 01h answers.
// The mode list and the strings behind the block's far pointers are copied
// into the block itself (list at 22h, strings from 100h) with segment-0
// pointers, so that the capture stands alone.
#include "platform/pc.h"

namespace {

constexpr uint16_t VBE_ANSWERED = 0x004F;
constexpr uint16_t LIST_AT = 0x22, LIST_END = 0x100;
constexpr uint16_t STRINGS_AT = 0x100, STRINGS_END = 0x200;
constexpr uint16_t STRING_FIELDS[] = {0x06, 0x16, 0x1A, 0x1E};  // OEM string; VBE 2.0 vendor, product, revision

uint8_t controller[512];
uint8_t modeInfo[256];
uint16_t handle;

uint16_t word(uint16_t at) { return static_cast<uint16_t>(controller[at] | controller[at + 1] << 8); }

void setWord(uint16_t at, uint16_t value) {
    controller[at] = static_cast<uint8_t>(value);
    controller[at + 1] = static_cast<uint8_t>(value >> 8);
}

[[noreturn]] void fail(const char* text, uint16_t len) {
    pc::textWrite(text, len);
    pc::exitProgram(1);
}

void write(const void* data, uint16_t len) {
    uint16_t error;
    if (pc::fileWrite(handle, data, len, error) != len) fail("CARD.VBE: write failed\r\n", 24);
}

// The far pointer at field now leads to a copy at `at` inside the block.
void pointInside(uint16_t field, uint16_t at) {
    setWord(field, at);
    setWord(field + 2, 0);
}

// Reads the mode list and the strings first: they may lie in the very areas
// of the block that the copies then fill.
void moveInside() {
    uint8_t list[LIST_END - LIST_AT];
    uint16_t seg = word(0x10), off = word(0x0E);
    uint16_t listLen = 0;
    do {
        if (listLen + 2u > sizeof list) fail("mode list too long for the block\r\n", 34);
        pc::farRead(seg, static_cast<uint16_t>(off + listLen), list + listLen, 2);
        listLen = static_cast<uint16_t>(listLen + 2);
    } while (list[listLen - 2] != 0xFF || list[listLen - 1] != 0xFF);

    uint8_t strings[STRINGS_END - STRINGS_AT];
    uint16_t stringAt[4] = {};
    uint16_t stringsLen = 0;
    uint16_t fields = word(0x04) >= 0x0200 ? 4 : 1;
    for (uint16_t i = 0; i < fields; ++i) {
        seg = word(STRING_FIELDS[i] + 2);
        off = word(STRING_FIELDS[i]);
        if (seg == 0 && off == 0) continue;
        stringAt[i] = static_cast<uint16_t>(STRINGS_AT + stringsLen);
        uint16_t n = 0;
        do {
            if (stringsLen >= sizeof strings) fail("strings too long for the block\r\n", 32);
            pc::farRead(seg, static_cast<uint16_t>(off + n++), strings + stringsLen, 1);
        } while (strings[stringsLen++] != 0);
    }

    // Whatever the BIOS left in these areas is not part of its answer.
    for (uint16_t at = LIST_AT; at < STRINGS_END; ++at) controller[at] = 0;
    for (uint16_t k = 0; k < listLen; ++k) controller[LIST_AT + k] = list[k];
    pointInside(0x0E, LIST_AT);
    for (uint16_t k = 0; k < stringsLen; ++k) controller[STRINGS_AT + k] = strings[k];
    for (uint16_t i = 0; i < fields; ++i)
        if (stringAt[i] != 0) pointInside(STRING_FIELDS[i], stringAt[i]);
}

}  // namespace

void RunPixmora() {
    pc::Regs r = {};
    r.ax = 0x4F00;
    pc::int10(r, controller, sizeof controller);
    if (r.ax != VBE_ANSWERED) fail("no VBE\r\n", 8);
    moveInside();
    if (pc::fileCreate("CARD.VBE", handle) != 0) fail("CARD.VBE: cannot create\r\n", 25);
    write(controller, sizeof controller);
    for (uint16_t mode = 0x100; mode <= 0x3FFF; ++mode) {
        r = {};
        r.ax = 0x4F01;
        r.cx = mode;
        pc::int10(r, modeInfo, sizeof modeInfo);
        if (r.ax != VBE_ANSWERED) continue;
        write(&mode, 2);
        write(modeInfo, sizeof modeInfo);
    }
    pc::fileClose(handle);
    pc::exitProgram(0);
}
