// The memory routines GCC calls even in freestanding code; all data is in the one segment.
#include <stddef.h>
#include <stdint.h>

extern "C" {

// Four bytes a string step while they last, as VBE blocks are 256 and 512 bytes.
void* memset(void* dst, int value, size_t n) {
    void* d = dst;
    uint16_t dwords = static_cast<uint16_t>(n >> 2);
    uint16_t rest = static_cast<uint16_t>(n & 3);
    asm volatile("rep stosl\n\t"
                 "movw %[rest], %%cx\n\t"
                 "rep stosb"
                 : "+D"(d), "+c"(dwords)
                 : "a"(static_cast<uint8_t>(value) * 0x01010101u), [rest] "r"(rest)
                 : "memory");
    return dst;
}

void* memcpy(void* dst, const void* src, size_t n) {
    void* d = dst;
    uint16_t dwords = static_cast<uint16_t>(n >> 2);
    uint16_t rest = static_cast<uint16_t>(n & 3);
    asm volatile("rep movsl\n\t"
                 "movw %[rest], %%cx\n\t"
                 "rep movsb"
                 : "+D"(d), "+S"(src), "+c"(dwords)
                 : [rest] "r"(rest)
                 : "memory");
    return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
    if (dst <= src) return memcpy(dst, src, n);
    // Overlapping with the destination above: copy backwards, from the last byte.
    char* d = static_cast<char*>(dst) + n - 1;
    const char* s = static_cast<const char*>(src) + n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
    return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* p = static_cast<const unsigned char*>(a);
    const unsigned char* q = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
    }
    return 0;
}
}
