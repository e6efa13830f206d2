// The program's palette: four ramps of eight shades, six field colours, black and white.
#pragma once
void SetProgramPalette();
