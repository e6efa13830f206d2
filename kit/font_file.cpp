// The current font: a font file read once into the static font buffer, or a BIOS character set.
#include "kit/dos_path.h"
#include "kit/font.h"
#include "platform/pc.h"

uint8_t FontBuffer[FONT_BUFFER_SIZE];
CurrentFontState currentFont = {nullptr, 0, 0, 0, 0};

void LoadFont(Bytes path) {
    uint16_t handle = OpenOrCreate(path);
    uint16_t error = 0;
    pc::fileRead(handle, FontBuffer, FONT_BUFFER_SIZE, error);
    currentFont.cellWidth = static_cast<uint16_t>(FontBuffer[0] | FontBuffer[1] << 8);
    currentFont.cellHeight = static_cast<uint16_t>(FontBuffer[2] | FontBuffer[3] << 8);
    currentFont.localGlyphs = FontBuffer + 4;
    // Nothing was written, and a missing font was created empty before:
    // what the close might report cannot change the font in the buffer.
    pc::fileClose(handle);
}

void SelectRomFont(uint16_t kind) {
    uint8_t table, height;
    switch (kind) {
        case 0: table = 0x03; height = 8; break;
        case 1: table = 0x06; height = 16; break;
        case 2: table = 0x02; height = 14; break;
        default: return;
    }
    pc::Regs r = {};
    r.ax = 0x1130;
    r.bx = static_cast<uint16_t>(table << 8);
    pc::int10(r, nullptr, 0);
    currentFont.localGlyphs = nullptr;
    currentFont.glyphSegment = r.es;
    currentFont.glyphOffset = r.bp;
    currentFont.cellWidth = 8;
    currentFont.cellHeight = height;
}
