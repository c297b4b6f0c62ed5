#pragma once
// The byte source and sink the codecs work over. The engine's streams and files are adapted to
// these by the loader layer, so each codec is written once and tested over plain memory.

#include <cstdint>
#include <vector>

namespace lorimo::image {

class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Bytes read into buffer (0 at the end of the data, -1 on a read error).
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Tell() = 0;
    // Moves to an absolute position; returns the new position, -1 on failure.
    virtual int64_t Seek(int64_t position) = 0;
    // Total size of the data, -1 when unknown.
    virtual int64_t Size() = 0;
    // Memory-backed readers hand out the bytes from the current position to the end without
    // copying or moving; others return null.
    virtual const uint8_t* PeekRemaining(int64_t* count) {
        *count = 0;
        return nullptr;
    }
};

class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    // Bytes written; fewer than count (or -1) is a failure.
    virtual int64_t Write(const void* data, int64_t count) = 0;
};

// A reader over borrowed memory.
class MemoryReader final : public ByteReader {
public:
    MemoryReader(const void* data, int64_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size < 0 ? 0 : size) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Tell() override { return position_; }
    int64_t Seek(int64_t position) override;
    int64_t Size() override { return size_; }
    const uint8_t* PeekRemaining(int64_t* count) override;

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
};

// A writer that appends to a caller's byte vector.
class VectorWriter final : public ByteWriter {
public:
    explicit VectorWriter(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    int64_t Write(const void* data, int64_t count) override;

private:
    std::vector<uint8_t>& bytes_;
};

// Reads exactly count bytes; false when fewer arrive.
bool ReadFully(ByteReader& reader, void* buffer, int64_t count);

// Reads from the current position to the end. Memory-backed readers are not copied: the result
// points into their memory. Otherwise the bytes land in storage. The reader's position is left
// where it was. Null when the remaining size is unknown or the reading fails.
const uint8_t* ReadRemaining(ByteReader& reader, std::vector<uint8_t>& storage, int64_t* count);

}  // namespace lorimo::image
