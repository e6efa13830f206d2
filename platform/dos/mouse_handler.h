// The DOS platform's own hold on the mouse handler, for the way out.
#pragma once

// Mask 0 for the handler, when mouseSetHandler left one registered.
void UnregisterMouseHandler();
