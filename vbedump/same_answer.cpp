// Mode numbers that answer with the very bytes of a lower one (a BIOS that ignores a bit of the number).
//
// One table for the card report and the mode test, which never run at once:
// a 64-bit FNV-1a of the 256 bytes stands for each answer. The table (10 KB)
// lives past the program's segment, where the stack cannot reach it; without
// that memory nothing is remembered and no copy is found.
#include "vbedump/same_answer.h"

#include "platform/pc.h"
#include "platform/vbe_blocks.h"

namespace {

constexpr uint16_t MOST_REMEMBERED = 1024;
// One entry: the digest, then the mode number.
constexpr uint16_t ENTRY_SIZE = 10;
constexpr uint16_t TABLE_PARAGRAPHS = MOST_REMEMBERED * ENTRY_SIZE / 16;

struct Answers {
    uint16_t segment;
    uint16_t count;
    uint16_t copies;
};
Answers answers;

uint64_t DigestOf(const uint8_t* info) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint16_t i = 0; i < vbe::MODE_INFO_SIZE; ++i) h = (h ^ info[i]) * 0x100000001B3ull;
    return h;
}

}  // namespace

void ForgetAnswers() {
    answers.segment = pc::SpareSegment(TABLE_PARAGRAPHS);
    answers.count = 0;
    answers.copies = 0;
}

uint16_t CopyOf(uint16_t number, const uint8_t* info) {
    if (answers.segment == 0) return 0xFFFF;
    uint64_t digest = DigestOf(info);
    for (uint16_t i = 0; i < answers.count; ++i) {
        uint64_t seen;
        uint16_t at = static_cast<uint16_t>(i * ENTRY_SIZE);
        pc::FarRead(answers.segment, at, &seen, sizeof seen);
        if (seen != digest) continue;
        ++answers.copies;
        uint16_t lower;
        pc::FarRead(answers.segment, static_cast<uint16_t>(at + sizeof seen), &lower, sizeof lower);
        return lower;
    }
    if (answers.count < MOST_REMEMBERED) {
        uint16_t at = static_cast<uint16_t>(answers.count++ * ENTRY_SIZE);
        pc::FarWrite(answers.segment, at, &digest, sizeof digest);
        pc::FarWrite(answers.segment, static_cast<uint16_t>(at + sizeof digest), &number, sizeof number);
    }
    return 0xFFFF;
}

uint16_t AnswerCopies() { return answers.copies; }
