// The background: black, with a dashed dark-blue perspective grid below a vanishing point.
#pragma once

// Sets the program palette first: the grid is drawn in its colours.
void DrawBackground();
