// The card report (VBEINFO.TXT) built from a capture: the controller block and the answered modes.
#pragma once
#include <stdint.h>

// The capture's modes, read in passes: rewind, then next until it returns
// false. next gives the modes in the capture's (ascending) order.
struct ModeSource {
    void* context;
    void (*rewind)(void* context);
    bool (*next)(void* context, uint16_t& number, uint8_t info[256]);
};

// Where the report's text goes, a line at a time, each ending in CR LF.
struct TextSink {
    void* context;
    void (*write)(void* context, const char* text, uint16_t len);
};

// What the one-line summary of VBEDUMP.COM says.
struct ReportFacts {
    uint16_t version;
    uint32_t memoryKb;
    uint16_t modes;          // answered modes in the capture
    uint16_t mode640x480x8;  // the first supported packed 640 x 480 x 8 mode; 0 when none
};

struct CaptureTrailer;

// Writes the report in code page 437 with CR LF line ends, in a fixed order;
// with the mode test's verdicts and the EDID of a capture's trailing block.
ReportFacts WriteCardReport(const uint8_t controller[512], const ModeSource& modes, const TextSink& out,
                            const CaptureTrailer* trailer = nullptr);
