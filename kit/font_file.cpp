// Font files: one read of the file into the static font buffer makes it current.
#include "kit/dos_path.h"
#include "kit/font.h"
#include "kit/video_state.h"
#include "platform/pc.h"

uint8_t FontBuffer[FONT_BUFFER_SIZE];

void LoadFont(Bytes path) {
    uint16_t handle = OpenOrCreate(path);
    uint16_t error = 0;
    pc::fileRead(handle, FontBuffer, FONT_BUFFER_SIZE, error);
    CurrentFontState& font = videoState.currentFont;
    font.cellWidth = static_cast<uint16_t>(FontBuffer[0] | FontBuffer[1] << 8);
    font.cellHeight = static_cast<uint16_t>(FontBuffer[2] | FontBuffer[3] << 8);
    font.localGlyphs = FontBuffer + 4;
    pc::fileClose(handle);
}
