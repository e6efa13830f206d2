// Canvas drawing and PNG output through libpng.
#include "fontview/png_canvas.h"

#include <png.h>

#include <cstdio>

#include "fontconv/source_font.h"

namespace fontview {

// Holds the canvas's drawing and its PNG output. FillRect is the one routine here that changes
// pixels, a row-major array of width * height entries, and it tests each pixel against the canvas,
// so rectangles may hang over an edge or start at negative coordinates. DrawText sets its ink
// through 1 x 1 rectangles and so inherits that clipping. WritePng only reads the pixels and
// enlarges them while it writes.
void Canvas::FillRect(int x, int y, int w, int h, Rgb colour) {
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px)
            if (px >= 0 && py >= 0 && px < width && py < height) pixels[static_cast<size_t>(py * width + px)] = colour;
}

void Canvas::DrawText(const fontconv::CellFont& font, int x, int y, const std::vector<uint8_t>& codes, Rgb ink) {
    for (uint8_t code : codes) {
        // A zero code ends the text, even when more codes follow it in the vector.
        if (!code) break;
        for (int row = 0; row < font.cellHeight; ++row)
            for (int col = 0; col < font.cellWidth; ++col)
                if (col % 16 < 8 && font.Ink(code, col % 16, row)) FillRect(x + col, y + row, 1, 1, ink);
        // x is the caller's value copied, so the pen moves on only within this call.
        x += font.cellWidth;
    }
}

void Canvas::WritePng(const std::string& path, int scale) const {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw fontconv::FontError(path + ": cannot write");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a non-zero result. The branch
    // then frees the PNG structs and closes the file before it throws.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw fontconv::FontError(path + ": PNG write failed");
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width * scale), static_cast<png_uint_32>(height * scale), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> line(static_cast<size_t>(width * scale * 3));
    for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < width * scale; ++x) {
            // Integer division repeats each pixel scale times both ways: at scale 3, output
            // columns 3, 4 and 5 all read canvas column 1.
            const Rgb& p = pixels[static_cast<size_t>((y / scale) * width + x / scale)];
            line[static_cast<size_t>(x * 3)] = p.r;
            line[static_cast<size_t>(x * 3 + 1)] = p.g;
            line[static_cast<size_t>(x * 3 + 2)] = p.b;
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

}  // namespace fontview
