// Reader selection for fontconv's input file.
#include "fontconv/font_loader.h"

#include <algorithm>

#include "fontconv/bdf_reader.h"
#include "fontconv/cell_font.h"
#include "fontconv/psf_reader.h"

namespace fontconv {
namespace {

// Sends a font file to the reader for its format. The name ending, compared in lower case, decides
// for scalable and PCF fonts, whose readers take the path; other files are loaded once into memory
// and told apart by their leading bytes.
bool EndsWith(std::string s, const std::string& suffix) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

SourceFont LoadSourceFont(const std::string& path, const RasterSettings& raster) {
    for (const char* ext : {".ttf", ".otf", ".woff", ".woff2"})
        if (EndsWith(path, ext)) return RasteriseScalable(path, raster);
    if (EndsWith(path, ".pcf") || EndsWith(path, ".pcf.gz")) return ReadPcf(path);
    std::vector<uint8_t> bytes = ReadFile(path);
    if (LooksLikePsf(bytes)) return ParsePsf(bytes, path);
    if (bytes.size() >= 9 && std::equal(bytes.begin(), bytes.begin() + 9, "STARTFONT"))
        return ParseBdf(std::string(bytes.begin(), bytes.end()), path);
    // A gzipped PCF with the right ending has already gone to ReadPcf. The 1F 8B start does not
    // tell what is packed inside, so the file is refused.
    if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B)
        throw FontError(path + ": gzip-compressed; unpack it first (PCF files must end in .pcf.gz)");
    throw FontError(path + ": unsupported font format (need BDF, PCF, PSF1, PSF2, TTF, OTF or WOFF)");
}

}  // namespace fontconv
