// The program's palette and the black background with its dashed perspective grid.
#pragma once
void SetProgramPalette();
void DrawBackground();
