#include "engine/vector/swf/Streams.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace lorimo::xvg {

int64_t MinRemaining(int64_t a, int64_t b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return std::min(a, b);
}

// ---- BufferedStreamReader ----

BufferedStreamReader::BufferedStreamReader(IStreamReader* source) : source_(source) {}

int BufferedStreamReader::Fill() { return source_ ? std::max(0, source_->Read(buffer_, kBufferSize)) : 0; }

void BufferedStreamReader::Refill() {
    consumed_ += fill_;
    position_ = 0;
    fill_ = Fill();
}

int BufferedStreamReader::Read(void* buffer, int count) {
    if (count <= 0) return 0;
    int done = 0;
    for (;;) {
        if (position_ == fill_) {
            Refill();
            if (fill_ == 0) return done;
        }
        const int n = std::min(count - done, fill_ - position_);
        if (buffer) std::memcpy(static_cast<uint8_t*>(buffer) + done, buffer_ + position_, static_cast<size_t>(n));
        position_ += n;
        done += n;
        if (done >= count) return done;
    }
}

int64_t BufferedStreamReader::Remaining() {
    const int64_t below = source_ ? source_->Remaining() : 0;
    return below < 0 ? -1 : below + (fill_ - position_);
}

// ---- InputMemoryStream ----

int InputMemoryStream::Read(void* buffer, int count) {
    if (count <= 0) return 0;
    uint64_t n = static_cast<uint64_t>(count);
    if (position_ + n > size_) {
        if (buffer) std::memset(buffer, 0, n);
        n = size_ - position_;
    }
    if (buffer && n > 0) std::memcpy(buffer, data_ + position_, n);
    position_ += n;
    return static_cast<int>(n);
}

// ---- SubStream ----

int SubStream::Read(void* buffer, int count) {
    if (count <= 0) return 0;
    if (limit_ >= 0 && taken_ + count > limit_) count = static_cast<int>(limit_ - taken_);
    if (count <= 0) return 0;
    const int result = source_->Read(buffer, count);
    if (result > 0) taken_ += result;
    return result;
}

int64_t SubStream::Remaining() {
    const int64_t below = source_->Remaining();
    return limit_ < 0 ? below : MinRemaining(limit_ - taken_, below);
}

// ---- ZStreamReader ----

ZStreamReader::ZStreamReader(BufferedStreamReader* source) : BufferedStreamReader(source) {
    stream_ = new z_stream{};
    if (inflateInit(stream_) != Z_OK) {
        delete stream_;
        stream_ = nullptr;
        source_ = nullptr;
    }
}

ZStreamReader::~ZStreamReader() {
    if (stream_) {
        inflateEnd(stream_);
        delete stream_;
    }
}

int ZStreamReader::Fill() {
    if (!source_ || !stream_) return 0;
    auto* source = static_cast<BufferedStreamReader*>(source_);
    if (source->position_ == source->fill_) source->Refill();
    stream_->next_in = source->buffer_ + source->position_;
    stream_->avail_in = static_cast<uInt>(source->fill_ - source->position_);
    stream_->next_out = buffer_;
    stream_->avail_out = kBufferSize;
    int status;
    do {
        status = inflate(stream_, Z_SYNC_FLUSH);
    } while (status == Z_OK && stream_->avail_in > 0 && stream_->avail_out > 0);
    source->position_ = source->fill_ - static_cast<int>(stream_->avail_in);
    return kBufferSize - static_cast<int>(stream_->avail_out);
}

// ---- ZStreamWriter ----

ZStreamWriter::ZStreamWriter(IStreamWriter* sink, int level) : sink_(sink) {
    stream_ = new z_stream{};
    deflateInit(stream_, level);
}

ZStreamWriter::~ZStreamWriter() {
    stream_->next_in = nullptr;
    stream_->avail_in = 0;
    for (;;) {
        stream_->next_out = buffer_;
        stream_->avail_out = kBufferSize;
        if (deflate(stream_, Z_FINISH) == Z_STREAM_ERROR) break;
        const int produced = kBufferSize - static_cast<int>(stream_->avail_out);
        if (sink_->Write(buffer_, produced) != produced) break;
        if (stream_->avail_out != 0) break;
    }
    deflateEnd(stream_);
    delete stream_;
}

int ZStreamWriter::Write(const void* data, int count) { return Write(data, count, Z_NO_FLUSH); }

int ZStreamWriter::Write(const void* data, int count, int flush) {
    stream_->next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    stream_->avail_in = static_cast<uInt>(std::max(count, 0));
    do {
        stream_->next_out = buffer_;
        stream_->avail_out = kBufferSize;
        if (deflate(stream_, flush) == Z_STREAM_ERROR) return 0;
        const int produced = kBufferSize - static_cast<int>(stream_->avail_out);
        if (sink_->Write(buffer_, produced) != produced) return 0;
    } while (stream_->avail_out == 0);
    return count;
}

namespace swf {

// ---- BitmapStream ----

BitmapStream::BitmapStream(IStreamReader* source, uint16_t width, uint16_t height, uint8_t format,
                           uint8_t outputPixelSize, uint8_t hasAlpha)
    : BufferedStreamReader(source),
      width_(width),
      height_(height),
      format_(format),
      outputPixelSize_(outputPixelSize),
      hasAlpha_(hasAlpha) {}

int RoundUpTo4(int n) { return n + ((4 - (n & 3)) & 3); }

// ---- LosslessBitmapStream ----

LosslessBitmapStream::LosslessBitmapStream(IStreamReader* source, uint16_t width, uint16_t height, uint8_t format,
                                           uint8_t hasAlpha, int colorCount)
    : BitmapStream(source, width, height, format, 4, hasAlpha) {
    sourcePixelSize_ = SourceBytesPerPixel();
    paletteEntrySize_ = ColorTableEntrySize();
    rowPadding_ = RoundUpTo4(width * sourcePixelSize_) - width * sourcePixelSize_;
    if (format == 3) ReadColorTable(colorCount);
}

int LosslessBitmapStream::SourceBytesPerPixel() const {
    if (format_ == 5) return 4;
    if (format_ == 4) return hasAlpha_ ? 4 : 2;
    return 1;
}

int LosslessBitmapStream::ColorTableEntrySize() const {
    if (format_ == 3) return hasAlpha_ ? 4 : 3;
    if (format_ == 4) return hasAlpha_ ? 4 : 2;
    return 4;
}

void LosslessBitmapStream::ReadColorTable(int colorCount) {
    const int64_t bytes = static_cast<int64_t>(std::max(colorCount, 0)) * paletteEntrySize_;
    // The palette is at most 256 entries of 4 bytes; a source that knows it holds fewer bytes
    // cannot fill it.
    const int64_t remaining = source_->Remaining();
    if (remaining >= 0 && remaining < bytes) {
        source_->Read(nullptr, static_cast<int>(remaining));
        status_ = BitmapStreamStatus::ReadError;
        return;
    }
    palette_.resize(static_cast<size_t>(bytes));
    if (source_->Read(palette_.data(), static_cast<int>(bytes)) < bytes) {
        status_ = BitmapStreamStatus::ReadError;
        palette_.clear();
    }
}

bool LosslessBitmapStream::ReadPixel(uint8_t* out) {
    uint8_t b[4] = {0, 0, 0, 0};
    if (source_->Read(b, sourcePixelSize_) < sourcePixelSize_) {
        status_ = BitmapStreamStatus::ReadError;
        return false;
    }
    if (format_ == 3) {
        const size_t offset = static_cast<size_t>(b[0]) * paletteEntrySize_;
        if (offset >= palette_.size()) {
            status_ = BitmapStreamStatus::BadColorIndex;
            return false;
        }
        out[0] = palette_[offset];
        out[1] = palette_[offset + 1];
        out[2] = palette_[offset + 2];
        out[3] = hasAlpha_ ? palette_[offset + 3] : 255;
    } else if ((format_ == 4 || format_ == 5) && hasAlpha_) {
        out[0] = b[1];
        out[1] = b[2];
        out[2] = b[3];
        out[3] = b[0];
    } else if (format_ == 5) {
        out[0] = b[1];
        out[1] = b[2];
        out[2] = b[3];
        out[3] = 255;
    } else if (format_ == 4) {
        const unsigned v = b[0] | (b[1] << 8);
        const auto expand = [](unsigned c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); };
        out[0] = expand((v >> 10) & 31);
        out[1] = expand((v >> 5) & 31);
        out[2] = expand(v & 31);
        out[3] = 255;
    }
    // Other formats are not decoded: the output stays as it was.
    return true;
}

bool LosslessBitmapStream::SkipRowPadding() {
    if (rowPadding_ == 0) return true;
    if (source_->Read(nullptr, rowPadding_) < rowPadding_) {
        status_ = BitmapStreamStatus::ReadError;
        return false;
    }
    return true;
}

int LosslessBitmapStream::Fill() {
    const int64_t n = static_cast<int64_t>(width_) * height_;
    const int size = OutputBytesPerPixel();
    int written = 0;
    if (status_ == BitmapStreamStatus::Reading) {
        while (pixelsDone_ < n) {
            if (pixelsDone_ > 0 && pixelsDone_ % width_ == 0 && !SkipRowPadding()) break;
            uint8_t pixel[4];
            if (!ReadPixel(pixel)) break;
            std::memcpy(buffer_ + written, pixel, static_cast<size_t>(size));
            written += size;
            ++pixelsDone_;
            if (status_ != BitmapStreamStatus::Reading || written + size > kBufferSize) break;
        }
    }
    if (pixelsDone_ == n) status_ = BitmapStreamStatus::Complete;
    return written;
}

bool LosslessBitmapStream::ReadRow(uint8_t* out, int outBytes) {
    if (width_ > 0 && outBytes > 0) {
        for (int x = 0; x < width_; ++x) {
            uint8_t pixel[4];
            if (!ReadPixel(pixel)) return false;
            // A buffer that ends inside a pixel gets only the bytes that fit.
            std::memcpy(out, pixel, static_cast<size_t>(std::min(outBytes, 4)));
            ++pixelsDone_;
            if (outBytes <= 4) break;
            out += 4;
            outBytes -= 4;
        }
    }
    if (!SkipRowPadding()) return false;
    if (pixelsDone_ == static_cast<int64_t>(width_) * height_) status_ = BitmapStreamStatus::Complete;
    return true;
}

}  // namespace swf
}  // namespace lorimo::xvg
