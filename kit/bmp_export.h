// The kit's screen export: the whole screen as an uncompressed BMP file.
#pragma once
#include "kit/bytes.h"

// In-out: a name without a dot gets ".bmp" after its trailing blanks are cut.
using BmpFileName = TextBuf<80>;
void SaveScreenBmp(BmpFileName& fileName);
