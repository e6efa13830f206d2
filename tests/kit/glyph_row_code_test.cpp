// PIXMORA.COM's glyph row routines, run here by a small interpreter of the
// instructions they use, against the plain walk of the row's bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/dos/glyph_row_code.h"

namespace {

constexpr uint8_t COLOUR = 0x5A;
constexpr int BEFORE = 4;  // bytes left of the row, which no routine may touch

struct RowRun {
    uint8_t row[BEFORE + 16];
    int routines;  // routines entered, the first by the call
    bool failed;
};

// The routines' segment as PIXMORA.COM fills it.
struct Segment {
    uint8_t code[pc::GLYPH_ROW_CODE_BYTES];
    Segment() {
        for (int b = 0; b < 256; ++b) {
            uint8_t routine[pc::GLYPH_ROW_STRIDE];
            pc::MakeGlyphRowRoutine(uint8_t(b), routine);
            std::memcpy(code + b * pc::GLYPH_ROW_STRIDE, routine, sizeof routine);
        }
    }
};

// The far call of routine bits with DI at the row's left pixel, up to its far RET.
RowRun Execute(const Segment& segment, uint8_t bits) {
    using namespace pc::glyph_row_ops;
    RowRun run = {};
    int start = bits * pc::GLYPH_ROW_STRIDE, ip = start, di = BEFORE;
    run.routines = 1;
    // Every byte a routine executes lies inside its own eight.
    auto fetch = [&]() -> uint8_t {
        if (ip - start >= pc::GLYPH_ROW_STRIDE) run.failed = true;
        return run.failed ? FAR_RETURN : segment.code[ip++];
    };
    auto store = [&](int bytes) {
        for (int i = 0; i < bytes && !run.failed; ++i) {
            if (di >= int(sizeof run.row)) run.failed = true;
            else run.row[di++] = COLOUR;
        }
    };
    for (int steps = 0; steps < 64 && !run.failed; ++steps) {
        uint8_t op = fetch();
        bool operand32 = op == OPERAND32;
        if (operand32) op = fetch();
        if (op == STORE_BYTE) {
            store(1);
        } else if (op == STORE_WORD) {
            store(operand32 ? 4 : 2);
        } else if (op == INC_DI) {
            ++di;
        } else if (op == ADD_IMM8 && fetch() == TO_DI) {
            di += fetch();
        } else if (op == JUMP_NEAR) {
            uint8_t low = fetch();
            uint16_t rel = uint16_t(low | fetch() << 8);
            start = ip = uint16_t(ip + rel);
            if (start % pc::GLYPH_ROW_STRIDE != 0 || start >= int(sizeof segment.code)) run.failed = true;
            ++run.routines;
        } else if (op == FAR_RETURN) {
            return run;
        } else {
            run.failed = true;
        }
    }
    run.failed = true;
    return run;
}

}  // namespace

// Every row byte stores exactly its set bits, and each routine it passes
// through stores one run of them.
TEST(GlyphRowCode, EveryRowByteStoresItsSetBitsOnly) {
    static const Segment SEGMENT;
    for (int bits = 0; bits < 256; ++bits) {
        RowRun run = Execute(SEGMENT, uint8_t(bits));
        ASSERT_FALSE(run.failed) << "bits " << bits << " leave their routine, the row or the known instructions";
        uint8_t expected[sizeof run.row] = {};
        int runs = 0;
        for (int k = 0; k < 8; ++k) {
            bool set = bits & (0x80 >> k);
            if (set) expected[BEFORE + k] = COLOUR;
            if (set && (k == 0 || !(bits & (0x100 >> k)))) ++runs;
        }
        EXPECT_EQ(std::memcmp(run.row, expected, sizeof expected), 0) << "bits " << bits;
        EXPECT_EQ(run.routines, runs == 0 ? 1 : runs) << "bits " << bits;
    }
}
