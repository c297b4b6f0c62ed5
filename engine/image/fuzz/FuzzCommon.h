#pragma once
// Shared set-up of the decoder fuzz targets: logging off, a modest image limit.

#include <cstring>

#include "engine/image/ByteIO.h"
#include "engine/image/ImageData.h"
#include "foundation/Log.h"

namespace lorimo::image::fuzz {

inline void Setup() {
    static const bool done = [] {
        SetLogEnabled(false);
        SetMaxImageBytes(int64_t{64} << 20);
        return true;
    }();
    (void)done;
}

// A reader over the fuzzer's bytes that offers no direct memory, like a file, so the decoders
// take their buffered source paths too.
class SlowReader final : public ByteReader {
public:
    SlowReader(const uint8_t* data, int64_t size) : data_(data), size_(size) {}
    int64_t Read(void* buffer, int64_t count) override {
        const int64_t n = count < size_ - position_ ? count : size_ - position_;
        if (n <= 0) return 0;
        std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
        position_ += n;
        return n;
    }
    int64_t Tell() override { return position_; }
    int64_t Seek(int64_t position) override {
        if (position < 0 || position > size_) return -1;
        return position_ = position;
    }
    int64_t Size() override { return size_; }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
};

}  // namespace lorimo::image::fuzz
