// The current font: a font file read once into the static font buffer, or a BIOS character set.
#include "kit/font_file.h"

#include "kit/dos_path.h"
#include "kit/fatal.h"
#include "platform/little_endian.h"
#include "platform/pc.h"

uint8_t FontFileState::FontBuffer[FONT_BUFFER_SIZE];
CurrentFontState FontFileState::currentFont = {nullptr, 0, 0, 0, 0};

void LoadFont(Bytes path) {
    uint8_t* FontBuffer = FontFileState::FontBuffer;
    CurrentFontState& currentFont = FontFileState::currentFont;
    uint16_t handle = OpenOrCreate(path);
    uint16_t error = 0;
    pc::FileRead(handle, FontBuffer, FONT_BUFFER_SIZE, error);
    // How much a read delivers is not looked at (a short file leaves the rest of the
    // buffer as it was), but a disk that fails to deliver it would draw garbage.
    if (error) {
        pc::FileClose(handle);
        FailFile(error, path);
    }
    currentFont.cellWidth = ReadLe16(FontBuffer);
    currentFont.cellHeight = ReadLe16(FontBuffer + 2);
    currentFont.localGlyphs = FontBuffer + 4;
    // Nothing was written, and a missing font was created empty before:
    // what the close might report cannot change the font in the buffer.
    pc::FileClose(handle);
}

void SelectRomFont(uint16_t kind) {
    uint8_t table, height;
    switch (kind) {
        case 0:
            table = 0x03;
            height = 8;
            break;
        case 1:
            table = 0x06;
            height = 16;
            break;
        case 2:
            table = 0x02;
            height = 14;
            break;
        default: return;
    }
    pc::Regs r = {};
    r.ax = 0x1130;
    r.bx = static_cast<uint16_t>(table << 8);
    pc::Int10(r, nullptr, 0);
    CurrentFontState& currentFont = FontFileState::currentFont;
    currentFont.localGlyphs = nullptr;
    currentFont.glyphSegment = r.es;
    currentFont.glyphOffset = r.bp;
    currentFont.cellWidth = 8;
    currentFont.cellHeight = height;
}
