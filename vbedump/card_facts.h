// What the card report knows of a capture: the controller's mode list and each mode's fields.
#pragma once
#include <stdint.h>

#include "platform/capture/capture_layout.h"
#include "platform/little_endian.h"
#include "vbedump/report_call.h"

// The far pointer at field leads into the block itself: segment 0, offset below 512.
enum class PointerTarget : uint8_t { NONE, INSIDE, OUTSIDE };

inline PointerTarget PointerTargetOf(const uint8_t* block, uint16_t field) {
    uint16_t off = ReadLe16(block + field), seg = ReadLe16(block + field + 2);
    if (seg == 0 && off == 0) return PointerTarget::NONE;
    return seg == 0 && off < capture::CONTROLLER_SIZE ? PointerTarget::INSIDE : PointerTarget::OUTSIDE;
}

// The controller's list as the capture holds it.
constexpr uint16_t MOST_LISTED = (capture::CONTROLLER_SIZE - capture::LIST_AT) / 2;
struct ControllerModeList {
    PointerTarget target;
    uint16_t count;
    bool ended;  // FFFFh seen before the end of the block
    uint16_t modes[MOST_LISTED];
    bool answered[MOST_LISTED];
};

REPORT_CALL void ReadControllerModeList(const uint8_t* block, ControllerModeList& list);
// Marks every entry of mode as answered (a list may repeat a number); true when listed.
REPORT_CALL bool MarkListed(ControllerModeList& list, uint16_t mode);

// A mode's fields as the report uses them.
struct ModeFacts {
    uint16_t number, attributes, granularity, winSize, pitch, width, height;
    uint8_t winA, winB, bpp, model, pages;
    bool empty;     // VBE 1.x optional fields missing
    bool inferred;  // width, height and bits then taken from the standard number
};

// The fields of a mode's ModeInfoBlock; an empty VBE 1.x block takes its size from the standard number.
REPORT_CALL ModeFacts ModeFactsOf(uint16_t number, const uint8_t* info);

// Supported, packed, 640 x 480 x 8: the mode the summary names.
inline bool Is640x480x8(const ModeFacts& f) {
    return (f.attributes & capture::SUPPORTED) && f.model == capture::MODEL_PACKED && f.width == 640 &&
           f.height == 480 && f.bpp == 8;
}

// The pitch a mode's width and bits need without padding.
REPORT_CALL uint32_t ExpectedPitch(const ModeFacts& f);

// Window A exists and the mode does not forbid banked access.
inline bool BankedAccess(const ModeFacts& f) { return !(f.attributes & capture::NO_BANKED_WINDOW) && (f.winA & 0x01); }
