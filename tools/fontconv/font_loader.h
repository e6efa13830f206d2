// Chooses the reader for a font file by its name and first bytes.
#pragma once
#include <string>

#include "fontconv/scalable_reader.h"
#include "fontconv/source_font.h"

namespace fontconv {

// BDF, PCF (.pcf, .pcf.gz), PSF1/PSF2, or TTF/OTF/WOFF/WOFF2 rasterised with `raster`.
SourceFont LoadSourceFont(const std::string& path, const RasterSettings& raster);

}  // namespace fontconv
