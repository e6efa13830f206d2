// The monitor's EDID: read through VBE/DDC 4F15h, decoded for the card report.
#pragma once
#include <stdint.h>

#include "platform/capture/capture_trailer.h"
#include "vbedump/card_report.h"

// Asks 4F15h BL=00h whether DDC exists, then reads block 0 with BL=01h;
// sets trailer.edidState, edidAx and edid.
void ReadEdid(CaptureTrailer& trailer);

// What an EDID 1.x base block says; only meaningful when usable.
struct EdidFacts {
    bool header;    // 00 FF FF FF FF FF FF 00
    uint8_t sum;    // of all 128 bytes; 0 when the checksum is right
    bool usable;    // header and checksum right
    char maker[4];  // three letters and a zero
    uint16_t product;
    uint32_t serial;
    uint8_t week;
    uint16_t year;
    uint8_t version, revision;
    uint8_t widthCm, heightCm;
    uint16_t preferredWidth, preferredHeight;  // 0 without a detailed timing
    uint16_t clock10kHz;
    char name[14];  // the monitor name descriptor, up to 13 characters
};
EdidFacts DecodeEdid(const uint8_t edid[128]);

// The report's EDID section; returns the warnings it adds (a wrong checksum).
void WriteEdidSection(const CaptureTrailer& trailer, const ModeSource& modes, const TextSink& out);
uint16_t WriteEdidWarnings(const CaptureTrailer& trailer, const TextSink& out);
