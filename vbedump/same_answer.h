// Mode numbers that answer with the very bytes of a lower one (a BIOS that ignores a bit of the number).
#pragma once
#include <stdint.h>

// Starts a pass over the modes with nothing remembered.
void ForgetAnswers();
// The lower mode number with the same ModeInfoBlock, 0xFFFF when none; then
// remembers this one. Past 1024 distinct answers no more copies are found.
uint16_t CopyOf(uint16_t number, const uint8_t* info);
// How many copies this pass found.
uint16_t AnswerCopies();
