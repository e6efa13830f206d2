// PIXMORA.COM's glyph row routines, run here by a small interpreter of the
// instructions they use, against the plain walk of the row's bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/dos/glyph_row_code.h"

namespace {

constexpr uint8_t kColour = 0x5A;
constexpr int kBefore = 4;  // bytes left of the row, which no routine may touch

struct RowRun {
    uint8_t row[kBefore + 16];
    int calls;  // routines entered, the first by the call
};

// Executes the routine of bits with DI at the row's left pixel, up to its RET.
RowRun Execute(uint8_t bits) {
    using namespace pc::glyph_row_ops;
    RowRun run = {};
    std::memset(run.row, 0, sizeof run.row);
    const uint8_t* code = pc::kGlyphRowCode.bytes;
    int ip = bits * pc::kGlyphRowStride, di = kBefore, steps = 0;
    run.calls = 1;
    auto store = [&](int bytes) {
        for (int i = 0; i < bytes; ++i) {
            ASSERT_LT(di, int(sizeof run.row)) << "bits " << int(bits);
            run.row[di++] = kColour;
        }
    };
    for (bool operand32 = false;; ++steps) {
        if (steps > 64) {
            ADD_FAILURE() << "bits " << int(bits) << " do not return";
            return run;
        }
        uint8_t op = code[ip++];
        if (op == kOperand32) {
            operand32 = true;
            continue;
        }
        if (op == kStoreByte) store(1);
        else if (op == kStoreWord) store(operand32 ? 4 : 2);
        else if (op == kIncDi) ++di;
        else if (op == kAddImm8 && code[ip] == kToDi) di += code[ip + 1], ip += 2;
        else if (op == kJumpNear) {
            int target = uint16_t(ip + 2 + (code[ip] | code[ip + 1] << 8));
            EXPECT_EQ(target % pc::kGlyphRowStride, 0) << "bits " << int(bits) << " jump into a routine's middle";
            ip = target, ++run.calls;
        } else if (op == kReturn) return run;
        else {
            ADD_FAILURE() << "bits " << int(bits) << ": unknown opcode " << int(op);
            return run;
        }
        operand32 = false;
    }
}

}  // namespace

// Every row byte stores exactly its set bits, from left to right, and each
// routine it passes through stores one run of them.
TEST(GlyphRowCode, EveryRowByteStoresItsSetBitsOnly) {
    for (int bits = 0; bits < 256; ++bits) {
        RowRun run = Execute(uint8_t(bits));
        uint8_t expected[sizeof run.row] = {};
        int runs = 0;
        for (int k = 0; k < 8; ++k) {
            if (bits & (0x80 >> k)) expected[kBefore + k] = kColour;
            if ((bits & (0x80 >> k)) && !(k > 0 && (bits & (0x100 >> k)))) ++runs;
        }
        EXPECT_EQ(std::memcmp(run.row, expected, sizeof expected), 0) << "bits " << bits;
        EXPECT_EQ(run.calls, runs == 0 ? 1 : runs) << "bits " << bits;
    }
}
