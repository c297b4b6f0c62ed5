#pragma once
// The engine's streams seen as the codecs' byte reader and writer.

#include <cstdint>
#include <memory>

#include "engine/image/ByteIO.h"

namespace lorimo {
class Stream;
class File;
}  // namespace lorimo

namespace lorimo::image {

// Reads a Stream from its current position. A MemoryStream is handed to decoders in place.
class StreamReader final : public ByteReader {
public:
    explicit StreamReader(Stream& stream) : stream_(stream) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Tell() override;
    int64_t Seek(int64_t position) override;
    int64_t Size() override;
    const uint8_t* PeekRemaining(int64_t* count) override;

private:
    Stream& stream_;
};

class StreamWriter final : public ByteWriter {
public:
    explicit StreamWriter(Stream& stream) : stream_(stream) {}
    int64_t Write(const void* data, int64_t count) override;

private:
    Stream& stream_;
};

// Reads a File directly from its current position (for decoders that buffer on their own).
class FileReader final : public ByteReader {
public:
    explicit FileReader(File& file) : file_(file) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Tell() override;
    int64_t Seek(int64_t position) override;
    int64_t Size() override;

private:
    File& file_;
};

// Reads the file from its current position to its end into one allocation; false when the file
// is empty, cannot be read whole or is too large to hold.
bool ReadWholeFile(File& file, std::unique_ptr<uint8_t[]>& bytes, int64_t& count);

}  // namespace lorimo::image
