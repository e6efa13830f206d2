// The DOS platform's own hold on the mouse handler, for the way out.
#pragma once

// Mask 0 for the handler, when MouseSetHandler left one registered.
void UnregisterMouseHandler();
