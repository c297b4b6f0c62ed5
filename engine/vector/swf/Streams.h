#pragma once
// Forward-only byte streams of the SWF layer: readers over memory and other readers, a buffered
// reader, zlib inflating and deflating adapters, and the lossless bitmap stream that turns the
// pixel data of a lossless bitmap tag into RGB or RGBA bytes.
//
// No stream seeks, throws or logs: the end of the data and every read error show as a short count.
// Skipping is a read into a null buffer.

#include <cstddef>
#include <cstdint>
#include <vector>

struct z_stream_s;

namespace lorimo::xvg {

class IStreamReader {
public:
    virtual ~IStreamReader() = default;
    virtual int GetPosition() = 0;
    // Transfers up to count bytes and returns how many arrived; fewer means the data ended.
    virtual int Read(void* buffer, int count) = 0;
    // Bytes that can still arrive, or -1 when the reader cannot tell. Readers of stored lengths
    // and counts check them against this before allocating.
    virtual int64_t Remaining() { return -1; }
};

class IStreamWriter {
public:
    virtual ~IStreamWriter() = default;
    virtual int GetPosition() = 0;
    // Returns the count accepted.
    virtual int Write(const void* data, int count) = 0;
};

// The smaller of two remaining counts, where -1 means unknown.
int64_t MinRemaining(int64_t a, int64_t b);

class BufferedStreamReader : public IStreamReader {
public:
    static constexpr int kBufferSize = 8192;

    explicit BufferedStreamReader(IStreamReader* source);
    int GetPosition() override { return consumed_ + position_; }
    int Read(void* buffer, int count) override;
    int64_t Remaining() override;

protected:
    virtual int Fill();
    // Makes the next buffer load current: consumed += fill, position = 0, fill = Fill().
    void Refill();

    IStreamReader* source_;
    int position_ = 0;
    int consumed_ = 0;
    int fill_ = 0;
    uint8_t buffer_[kBufferSize];

    friend class ZStreamReader;
};

class InputMemoryStream : public IStreamReader {
public:
    InputMemoryStream(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    int GetPosition() override { return static_cast<int>(static_cast<uint32_t>(position_)); }
    // A request past the end zeroes the whole buffer first, so a caller that ignores the count
    // sees zeros. A null buffer skips.
    int Read(void* buffer, int count) override;
    int64_t Remaining() override { return static_cast<int64_t>(size_ - position_); }

private:
    const uint8_t* data_;
    uint64_t size_;
    uint64_t position_ = 0;
};

// A length-limited view of another reader. Positions are the source's.
class SubStream : public IStreamReader {
public:
    struct Exact {};
    // limit 0 means no limit.
    SubStream(IStreamReader* source, int64_t limit) : source_(source), limit_(limit == 0 ? -1 : limit) {}
    // A view of exactly limit bytes: 0 gives an empty view.
    SubStream(IStreamReader* source, int64_t limit, Exact) : source_(source), limit_(limit < 0 ? 0 : limit) {}
    int GetPosition() override { return source_->GetPosition(); }
    int Read(void* buffer, int count) override;
    int64_t Remaining() override;

private:
    IStreamReader* source_;
    int64_t limit_;  // -1: none
    int64_t taken_ = 0;
};

// Inflates a zlib stream whose compressed bytes it takes straight out of a buffered reader. A
// corrupt or truncated body reads as a short body.
class ZStreamReader : public BufferedStreamReader {
public:
    explicit ZStreamReader(BufferedStreamReader* source);
    ~ZStreamReader() override;
    ZStreamReader(const ZStreamReader&) = delete;
    ZStreamReader& operator=(const ZStreamReader&) = delete;
    int64_t Remaining() override { return -1; }

protected:
    int Fill() override;

private:
    z_stream_s* stream_ = nullptr;
};

class ZStreamWriter : public IStreamWriter {
public:
    static constexpr int kBufferSize = 8192;

    ZStreamWriter(IStreamWriter* sink, int level);
    // Finishes the stream into the sink.
    ~ZStreamWriter() override;
    ZStreamWriter(const ZStreamWriter&) = delete;
    ZStreamWriter& operator=(const ZStreamWriter&) = delete;
    int GetPosition() override { return -1; }
    int Write(const void* data, int count) override;
    // flush is a zlib flush mode; returns count, or 0 on a zlib stream error or a short sink write.
    int Write(const void* data, int count, int flush);

private:
    IStreamWriter* sink_;
    z_stream_s* stream_ = nullptr;
    uint8_t buffer_[kBufferSize];
};

namespace swf {

enum class BitmapStreamStatus : uint8_t { Reading = 0, ReadError = 1, BadColorIndex = 2, Complete = 3 };

class BitmapStream : public BufferedStreamReader {
public:
    BitmapStream(IStreamReader* source, uint16_t width, uint16_t height, uint8_t format, uint8_t outputPixelSize,
                 uint8_t hasAlpha);
    BitmapStreamStatus GetStatus() const { return status_; }

protected:
    uint16_t width_;
    uint16_t height_;
    uint8_t format_;
    uint8_t outputPixelSize_;
    uint8_t hasAlpha_;
    BitmapStreamStatus status_ = BitmapStreamStatus::Reading;
};

int RoundUpTo4(int n);

// Pixels of a lossless bitmap (format 3 colour-mapped, 4 15-bit RGB, 5 32-bit) from the
// decompressed tag data: through Read as R, G, B (and A with alpha) bytes, or row by row as RGBA.
class LosslessBitmapStream : public BitmapStream {
public:
    LosslessBitmapStream(IStreamReader* source, uint16_t width, uint16_t height, uint8_t format, uint8_t hasAlpha,
                         int colorCount);

    // Four bytes R, G, B, A per pixel, whatever the alpha flag; false on a read error or a bad
    // colour index (the status says which).
    bool ReadRow(uint8_t* out, int outBytes);
    bool ReadPixel(uint8_t* out);

    int SourceBytesPerPixel() const;
    int ColorTableEntrySize() const;
    int OutputBytesPerPixel() const { return hasAlpha_ ? 4 : 3; }

protected:
    int Fill() override;

private:
    void ReadColorTable(int colorCount);
    // Reads and drops the padding at the end of a source row; false when it ran short.
    bool SkipRowPadding();

    std::vector<uint8_t> palette_;
    int64_t pixelsDone_ = 0;
    int sourcePixelSize_;
    int paletteEntrySize_;
    int rowPadding_;
};

}  // namespace swf
}  // namespace lorimo::xvg
