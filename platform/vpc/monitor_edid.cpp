// The EDID of the virtual PC's monitor: an EDID 1.3 base block for a given preferred size.
#include <cstring>

#include "platform/vpc/card_profiles.h"

namespace vpc {

namespace {

// An 18-byte detailed timing: pixel clock, active and blanking, sync, image size.
struct Timing {
    uint16_t clock10kHz, width, hBlank, height, vBlank, hSyncOffset, hSyncWidth;
    uint8_t vSyncOffset, vSyncWidth;
    uint16_t widthMm, heightMm;
};

void PutTiming(uint8_t* d, const Timing& t) {
    d[0] = static_cast<uint8_t>(t.clock10kHz);
    d[1] = static_cast<uint8_t>(t.clock10kHz >> 8);
    d[2] = static_cast<uint8_t>(t.width);
    d[3] = static_cast<uint8_t>(t.hBlank);
    d[4] = static_cast<uint8_t>((t.width >> 8) << 4 | (t.hBlank >> 8));
    d[5] = static_cast<uint8_t>(t.height);
    d[6] = static_cast<uint8_t>(t.vBlank);
    d[7] = static_cast<uint8_t>((t.height >> 8) << 4 | (t.vBlank >> 8));
    d[8] = static_cast<uint8_t>(t.hSyncOffset);
    d[9] = static_cast<uint8_t>(t.hSyncWidth);
    d[10] = static_cast<uint8_t>(t.vSyncOffset << 4 | t.vSyncWidth);
    d[11] = static_cast<uint8_t>((t.hSyncOffset >> 8) << 6 | (t.hSyncWidth >> 8) << 4);
    d[12] = static_cast<uint8_t>(t.widthMm);
    d[13] = static_cast<uint8_t>(t.heightMm);
    d[14] = static_cast<uint8_t>((t.widthMm >> 8) << 4 | (t.heightMm >> 8));
    d[17] = 0x18;  // non-interlaced, digital separate sync
}

void PutText(uint8_t* d, uint8_t tag, const char* text) {
    d[3] = tag;
    size_t n = std::strlen(text);
    for (size_t i = 0; i < 13; ++i) d[5 + i] = i < n ? static_cast<uint8_t>(text[i]) : i == n ? 0x0A : 0x20;
}

}  // namespace

std::vector<uint8_t> MonitorEdid(const char maker[3], uint16_t product, const char* name, uint16_t width,
                                 uint16_t height) {
    std::vector<uint8_t> e(128, 0);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    std::memcpy(e.data(), header, 8);
    uint16_t id = static_cast<uint16_t>((maker[0] - 'A' + 1) << 10 | (maker[1] - 'A' + 1) << 5 | (maker[2] - 'A' + 1));
    e[8] = static_cast<uint8_t>(id >> 8);
    e[9] = static_cast<uint8_t>(id);
    e[10] = static_cast<uint8_t>(product);
    e[11] = static_cast<uint8_t>(product >> 8);
    e[12] = 1;  // serial number 1
    e[16] = 1;  // week 1
    e[17] = 2026 - 1990;
    e[18] = 1;  // EDID 1.3
    e[19] = 3;
    e[20] = 0x0E;                              // analog input
    e[21] = static_cast<uint8_t>(width / 30);  // cm, at about 85 dpi
    e[22] = static_cast<uint8_t>(height / 30);
    e[23] = 120;   // gamma 2.2
    e[24] = 0x0A;  // RGB colour, preferred timing first
    const uint8_t chroma[10] = {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54};
    std::memcpy(&e[25], chroma, 10);
    e[35] = 0x21;                               // 640 x 480 at 60 Hz, 800 x 600 at 60 Hz
    e[36] = 0x08;                               // 1024 x 768 at 60 Hz
    for (int i = 38; i < 54; ++i) e[i] = 0x01;  // no standard timings
    // The preferred timing with the blanking of 1024 x 768 at 60 Hz, clocked for the size.
    uint32_t clock = (uint32_t{width} + 320) * (height + 38) * 60u / 10000u;
    PutTiming(&e[54], {static_cast<uint16_t>(clock), width, 320, height, 38, 24, 136, 3, 6,
                       static_cast<uint16_t>(width / 3), static_cast<uint16_t>(height / 3)});
    PutText(&e[72], 0xFC, name);
    PutText(&e[90], 0xFE, "Pixmora");
    PutText(&e[108], 0x10, "");
    uint8_t sum = 0;
    for (int i = 0; i < 127; ++i) sum = static_cast<uint8_t>(sum + e[i]);
    e[127] = static_cast<uint8_t>(0 - sum);
    return e;
}

}  // namespace vpc
