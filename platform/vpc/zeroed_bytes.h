// A zeroed block of bytes whose untouched pages cost nothing: a card's megabytes of video memory
// are mapped only where something is drawn.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace vpc {

class ZeroedBytes {
public:
    // calloc leaves freshly mapped pages as the kernel's zero pages.
    void Reset(size_t size) {
        bytes.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
        if (!bytes && size != 0) throw std::bad_alloc();
        byteCount = size;
    }
    uint8_t* Data() { return bytes.get(); }
    const uint8_t* Data() const { return bytes.get(); }
    size_t Size() const { return byteCount; }
    uint8_t& operator[](size_t i) { return bytes[i]; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> bytes;
    size_t byteCount = 0;
};

}  // namespace vpc
