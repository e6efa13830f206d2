// Byte strings in code page 437 with an explicit length, and small text builders.
#pragma once
#include <stdint.h>

// A view that owns nothing: the bytes must outlive it, and no zero byte marks the end.
struct Bytes {
    const char* data;
    uint16_t len;

    constexpr Bytes() : data(nullptr), len(0) {}
    constexpr Bytes(const char* d, uint16_t n) : data(d), len(n) {}
    Bytes(const uint8_t* d, uint16_t n) : data(reinterpret_cast<const char*>(d)), len(n) {}
    template <unsigned N>
    constexpr Bytes(const char (&s)[N]) : data(s), len(N - 1) {}

    // The cast keeps characters from 0x80 up positive where char is signed.
    uint8_t At(uint16_t i) const { return static_cast<uint8_t>(data[i]); }
};

bool SameBytes(Bytes a, Bytes b);

// A fixed-capacity text that never grows past its buffer.
template <uint16_t N>
struct TextBuf {
    uint8_t data[N];
    uint16_t len;

    constexpr TextBuf() : data{}, len(0) {}

    // The view points into this buffer, so later changes to the text show through it, while its
    // length stays as it was.
    Bytes AsBytes() const { return Bytes(data, len); }
    void Clear() { len = 0; }
    void Put(uint8_t c) {
        // Once the buffer is full, further characters are dropped without a sign to the caller.
        if (len < N) data[len++] = c;
    }
    void Put(Bytes b) {
        for (uint16_t i = 0; i < b.len; ++i) Put(b.At(i));
    }
    void PutDecimal(uint32_t v) {
        // Ten digits hold the largest value, 4294967295. They are produced lowest first and put
        // out backwards; the do loop makes 0 print as "0".
        uint8_t digits[10];
        uint8_t n = 0;
        do {
            digits[n++] = static_cast<uint8_t>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (n > 0) Put(digits[--n]);
    }
    void PutHex(uint32_t v) {
        // Eight digits cover 32 bits; 255 gives "FF", without leading zeros.
        uint8_t digits[8];
        uint8_t n = 0;
        do {
            uint8_t d = static_cast<uint8_t>(v & 15);
            digits[n++] = static_cast<uint8_t>(d < 10 ? '0' + d : 'A' + d - 10);
            v >>= 4;
        } while (v != 0);
        while (n > 0) Put(digits[--n]);
    }
};
