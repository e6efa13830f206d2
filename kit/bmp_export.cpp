// The kit's screen export: the whole screen as an uncompressed BMP file.
#include "kit/bmp_export.h"

#include "kit/draw.h"
#include "kit/fatal.h"
#include "kit/new_file.h"
#include "kit/screen_window.h"
#include "platform/pc.h"

namespace {

constexpr uint16_t HEADER_SIZE = 54;
constexpr uint16_t PALETTE_SIZE = 1024;
constexpr uint16_t CHUNK_PIXELS = 1024;  // a row wider than this is written in pieces

uint8_t paletteBlock[PALETTE_SIZE];
uint8_t pixelsIn[CHUNK_PIXELS * 4];
uint8_t bytesOut[CHUNK_PIXELS * 3 + 3];
NewFile photo;

void Put16(uint8_t* at, uint32_t v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* at, uint32_t v) {
    Put16(at, v);
    Put16(at + 2, v >> 16);
}

// c x 4.05 to the nearest byte, 4.05 as single precision holds it: 8493466 / 2^21.
uint8_t ScaleDacComponent(uint8_t c) { return static_cast<uint8_t>((uint32_t(c) * 8493466u + (1u << 20)) >> 21); }

// The DOS error of the write; a short one means a full disk.
uint16_t WriteAll(uint16_t handle, const uint8_t* data, uint16_t len) {
    uint16_t error = 0;
    uint16_t written = pc::FileWrite(handle, data, len, error);
    if (error != 0) return error;
    return written == len ? 0 : DOS_ERROR_DISK_FULL;
}

// Converts count pixels of a direct colour depth read from the screen into the stored bytes.
uint16_t ConvertPixels(int16_t depth, const uint8_t* in, uint16_t count, uint8_t* out) {
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t* o = out + 3 * i;
        if (depth == 1 || depth == 2) {
            uint16_t p = static_cast<uint16_t>(in[2 * i] | in[2 * i + 1] << 8);
            o[0] = static_cast<uint8_t>((p & 0x1F) * 8);
            if (depth == 1) {
                o[1] = static_cast<uint8_t>(((p >> 5) & 0x1F) * 8);
                o[2] = static_cast<uint8_t>(((p >> 10) & 0x1F) * 8);
            } else {
                o[1] = static_cast<uint8_t>(((p >> 5) & 0x3F) * 4);
                o[2] = static_cast<uint8_t>(((p >> 11) & 0x1F) * 8);
            }
        } else {
            const uint8_t* p = in + (depth == 3 ? 4 : 3) * i;
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
        }
    }
    return static_cast<uint16_t>(3 * count);
}

uint16_t WritePalette(uint16_t handle) {
    for (uint16_t i = 0; i < 256; ++i) {
        pc::PortOut(0x3C7, static_cast<uint8_t>(i));
        uint8_t red = pc::PortIn(0x3C9);
        uint8_t green = pc::PortIn(0x3C9);
        uint8_t blue = pc::PortIn(0x3C9);
        uint8_t* entry = paletteBlock + 4 * i;
        entry[0] = ScaleDacComponent(blue);
        entry[1] = ScaleDacComponent(green);
        entry[2] = ScaleDacComponent(red);
        entry[3] = 0;
    }
    return WriteAll(handle, paletteBlock, PALETTE_SIZE);
}

uint16_t WriteRows(uint16_t handle, int16_t depth, uint16_t width, uint16_t height, uint32_t rowLen) {
    for (int32_t y = int32_t(height) - 1; y >= 0; --y) {
        uint32_t stored = 0;
        for (uint32_t x = 0; x < width; x += CHUNK_PIXELS) {
            uint16_t count = static_cast<uint16_t>(width - x < CHUNK_PIXELS ? width - x : CHUNK_PIXELS);
            // 8-bit pixels are stored as they are: read straight into the file's bytes.
            ReadPixelRow(static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(x + count - 1),
                         depth == 0 ? bytesOut : pixelsIn);
            uint16_t len = depth == 0 ? count : ConvertPixels(depth, pixelsIn, count, bytesOut);
            stored += len;
            if (x + count == width)  // the row's padding up to rowLen is zero
                while (stored < rowLen) bytesOut[len++] = 0, ++stored;
            if (uint16_t error = WriteAll(handle, bytesOut, len)) return error;
        }
    }
    return 0;
}

// A name without a dot gets ".bmp" after its trailing blanks; the name is cut
// where needed so that the extension always fits.
void AddMissingExtension(BmpFileName& name) {
    for (uint16_t i = 0; i < name.len; ++i)
        if (name.data[i] == '.') return;
    while (name.len > 0 && name.data[name.len - 1] == ' ') --name.len;
    if (name.len > sizeof name.data - 4) name.len = sizeof name.data - 4;
    name.Put(".bmp");
}

uint16_t WritePhoto(uint16_t handle) {
    int16_t depth = PixelDepthIndex();
    uint16_t width = ScreenWidth(), height = ScreenHeight();
    uint32_t rowLen = depth == 0 ? width : 3u * width;
    rowLen = (rowLen + 3) & ~3u;
    uint32_t offBits = depth == 0 ? HEADER_SIZE + PALETTE_SIZE : HEADER_SIZE;
    uint32_t imageSize = rowLen * height;

    uint8_t header[HEADER_SIZE] = {'B', 'M'};
    Put32(header + 2, offBits + imageSize);
    Put32(header + 10, offBits);
    Put32(header + 14, 40);
    Put32(header + 18, width);
    Put32(header + 22, height);
    Put16(header + 26, 1);
    Put16(header + 28, depth == 0 ? 8 : 24);
    Put32(header + 34, imageSize);
    if (uint16_t error = WriteAll(handle, header, HEADER_SIZE)) return error;
    if (depth == 0)
        if (uint16_t error = WritePalette(handle)) return error;
    return WriteRows(handle, depth, width, height, rowLen);
}

}  // namespace

// The photo is written under a temporary name beside it and takes its own
// name only when complete and closed, so a failed photo leaves the old one
// as it was and no partial file. While the old photo stays, the disk must
// hold both.
void SaveScreenBmp(BmpFileName& fileName) {
    if (fileName.len == 0) return;
    AddMissingExtension(fileName);
    Bytes path = fileName.AsBytes();
    uint16_t error = StartNewFile(path, photo);
    if (error == 0) error = WritePhoto(photo.handle);
    if (error == 0) error = CommitNewFile(photo);
    if (error != 0) FailFile(error, path);
}
