// Reads BDF bitmap fonts (and PCF fonts through pcf2bdf).
#pragma once
#include <string>

#include "fontconv/source_font.h"

namespace fontconv {

// Parses BDF text; name is used in error messages. Accepts the charsets ISO10646-1 and
// ISO8859-1 (keyed by Unicode) and IBM-CP437 (keyed by code).
SourceFont ParseBdf(const std::string& text, const std::string& name);

// Converts a PCF file (plain or gzip) with the pcf2bdf program and parses the result.
SourceFont ReadPcf(const std::string& path);

}  // namespace fontconv
