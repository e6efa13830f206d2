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
    void reset(size_t size) {
        bytes_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
        if (!bytes_ && size != 0) throw std::bad_alloc();
        size_ = size;
    }
    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    uint8_t& operator[](size_t i) { return bytes_[i]; }

private:
    struct Free {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], Free> bytes_;
    size_t size_ = 0;
};

}  // namespace vpc
