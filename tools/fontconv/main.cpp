// pixmora-fontconv: converts a bitmap or scalable font into a CP437 .fnt file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fontconv/convert.h"
#include "fontconv/rom_tables.h"

namespace {

constexpr int USAGE_ERROR = 64;  // as pixmora's, after sysexits' EX_USAGE

const char USAGE[] = "usage: pixmora-fontconv [options] INPUT -o OUTPUT.fnt\n"
                     "       pixmora-fontconv --rom-include HEIGHT BIOS.bin -o OUTPUT.inc [--comment TEXT]\n"
                     "INPUT: BDF, PCF (.pcf/.pcf.gz, through pcf2bdf), PSF1/PSF2, TTF/OTF/WOFF/WOFF2\n"
                     "  --cell WxH            cell size (width advance, height rows; height 1-16)\n"
                     "  --baseline N          cell row just below capital letters (default: source ascent)\n"
                     "  --shift X,Y           move every glyph X columns right and Y rows down\n"
                     "  --natural             keep the pen offset instead of centring the ink\n"
                     "  --map auto|identity|unicode   glyph lookup (auto: identity for CP437 sources)\n"
                     "  --ppem N  --scale-x F  --threshold N  --max-width N   scalable fonts\n"
                     "  --fallback FILE       BIOS image (nearest-height table) or .fnt for missing glyphs\n"
                     "  --from-fallback LIST  codes always taken from the fallback, e.g. B0-DF,5C\n"
                     "  --split-umlaut-dots  --hollow  --compose-umlauts   fix-ups\n"
                     "  --patch FILE          hand-drawn glyphs ('= 58 78' then rows of '#'/'.'), applied last\n"
                     "  -h, --help            print this help and exit\n"
                     "Exit status: 0 written, 1 the font cannot be read or converted, or OUTPUT not written,\n"
                     "64 usage error.\n";

// Does not return, so callers such as ToInt and the value lambda need no error path of their own.
// The reason comes first, then the whole help text, both on stderr.
[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "pixmora-fontconv: %s\n%s", why, USAGE);
    std::exit(USAGE_ERROR);
}

// The whole argument must be a decimal number: "12x" fails because end stops at the x, and an
// empty string because end has not moved. The option name is used only for the message.
int ToInt(const char* s, const char* option) {
    char* end;
    long v = std::strtol(s, &end, 10);
    if (*end || end == s) Usage((std::string("bad number for ") + option).c_str());
    return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fontconv;
    ConvertOptions o;
    std::string input, output, comment;
    // 0 means no ROM extraction, so main takes the ConvertFont path.
    int romHeight = 0;
    try {
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            // Takes the next argument and moves i past it, so the loop does not see it as an
            // option or input. It is not checked for a leading '-', which lets "--shift -1,0"
            // work.
            auto value = [&]() -> const char* {
                if (i + 1 >= argc) Usage(("missing value for " + a).c_str());
                return argv[++i];
            };
            if (a == "-o") output = value();
            else if (a == "--cell") {
                const char* v = value();
                // Both numbers have to be read; "8" alone gives a count of 1 and ends in Usage.
                // The range of the sizes is not checked at this point.
                if (std::sscanf(v, "%dx%d", &o.cellWidth, &o.cellHeight) != 2) Usage("--cell wants WxH, e.g. 8x14");
            } else if (a == "--baseline") o.baseline = ToInt(value(), "--baseline");
            else if (a == "--shift") {
                if (std::sscanf(value(), "%d,%d", &o.placement.shiftX, &o.placement.shiftY) != 2)
                    Usage("--shift wants X,Y");
            } else if (a == "--natural") o.placement.centre = false;
            else if (a == "--map") {
                std::string m = value();
                // The last branch uses the comma operator because Usage returns void:
                // Mapping::AUTO only gives the expression its type and is never reached.
                o.mapping = m == "auto"       ? Mapping::AUTO
                            : m == "identity" ? Mapping::IDENTITY
                            : m == "unicode"  ? Mapping::UNICODE
                                              : (Usage("--map wants auto, identity or unicode"), Mapping::AUTO);
            } else if (a == "--ppem") o.raster.ppem = ToInt(value(), "--ppem");
            else if (a == "--scale-x") o.raster.scaleX = std::atof(value());
            else if (a == "--threshold") o.raster.threshold = ToInt(value(), "--threshold");
            else if (a == "--max-width") o.raster.maxWidth = ToInt(value(), "--max-width");
            else if (a == "--fallback") o.fallback = value();
            else if (a == "--from-fallback") o.fromFallback = ParseCodeList(value());
            else if (a == "--split-umlaut-dots") o.splitUmlautDots = true;
            else if (a == "--hollow") o.hollow = true;
            else if (a == "--compose-umlauts") o.composeUmlauts = true;
            else if (a == "--patch") o.patches = value();
            else if (a == "--rom-include") romHeight = ToInt(value(), "--rom-include");
            else if (a == "--comment") comment = value();
            else if (a == "-h" || a == "--help") {
                // Help acts as soon as it is met, so later arguments are not looked at, and an
                // error in an earlier one wins. It goes to stdout because it was asked for.
                std::fputs(USAGE, stdout);
                return 0;
            } else if (!a.empty() && a[0] == '-') Usage(("unknown option " + a).c_str());
            else if (input.empty()) input = a;
            else Usage("more than one input file");
        }
        // Checked after the loop because input and options may come in any order.
        if (input.empty() || output.empty()) Usage("need an input file and -o OUTPUT");

        if (romHeight) {
            // This path uses only the input, output, height and comment; the conversion options
            // are parsed but have no effect here. Without --comment the text names the source,
            // e.g. "8x16 character set from bios.bin".
            CellFont rom = FindRomTable(ReadFile(input), romHeight, input);
            std::string text = EncodeInclude(
                rom, comment.empty() ? "8x" + std::to_string(romHeight) + " character set from " + input : comment);
            WriteFile(output, std::vector<uint8_t>(text.begin(), text.end()));
        } else {
            WriteFile(output, EncodeFnt(ConvertFont(input, o)));
        }
    } catch (const FontError& e) {
        std::fprintf(stderr, "pixmora-fontconv: %s\n", e.what());
        return 1;
    }
    return 0;
}
