// Mode numbers that answer with the very bytes of a lower one (a BIOS that ignores a bit of the number).
//
// One table for the card report and the mode test, which never run at once:
// a 64-bit FNV-1a of the 256 bytes stands for each answer.
#include "vbedump/same_answer.h"

#include "platform/vbe_blocks.h"

namespace {

constexpr uint16_t kMostRemembered = 1024;
struct Answers {
    uint64_t digests[kMostRemembered];
    uint16_t numbers[kMostRemembered];
    uint16_t count;
    uint16_t copies;
};
Answers answers;

uint64_t DigestOf(const uint8_t* info) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint16_t i = 0; i < vbe::kModeInfoSize; ++i) h = (h ^ info[i]) * 0x100000001B3ull;
    return h;
}

}  // namespace

void ForgetAnswers() {
    answers.count = 0;
    answers.copies = 0;
}

uint16_t CopyOf(uint16_t number, const uint8_t* info) {
    uint64_t digest = DigestOf(info);
    for (uint16_t i = 0; i < answers.count; ++i) {
        if (answers.digests[i] != digest) continue;
        ++answers.copies;
        return answers.numbers[i];
    }
    if (answers.count < kMostRemembered) {
        answers.digests[answers.count] = digest;
        answers.numbers[answers.count++] = number;
    }
    return 0xFFFF;
}

uint16_t AnswerCopies() { return answers.copies; }
