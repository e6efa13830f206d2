// What PXBENCH.COM and PXPROBE.COM measure: the screens, each with its store trace.
#pragma once
#include <stdint.h>

struct ScreenCase {
    const char* name;
    void (*draw)();
    const char* trace;  // written by pixmora-store-trace on the host
};
extern const ScreenCase SCREEN_CASES[7];
constexpr uint16_t SCREEN_DRAWS = 2;

// The program's own start: the mode set and the font table.
void StartLikeTheProgram();
