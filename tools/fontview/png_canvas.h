// A small RGB canvas that draws .fnt text and writes itself as PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fontconv/cell_font.h"

namespace fontview {

struct Rgb {
    uint8_t r, g, b;
};

struct Canvas {
    int width, height;
    std::vector<Rgb> pixels;

    Canvas(int w, int h, Rgb fill) : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
    void FillRect(int x, int y, int w, int h, Rgb colour);
    // Draws the codes like the program's renderer: cellWidth advance, columns 8-15 of a cell clear.
    void DrawText(const fontconv::CellFont& font, int x, int y, const std::vector<uint8_t>& codes, Rgb ink);
    void WritePng(const std::string& path, int scale) const;
};

}  // namespace fontview
