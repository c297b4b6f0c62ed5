#pragma once
// Byte streams with typed reads and writes in an explicit byte order.
//
// Streams keep no error state: every operation reports through its result (a byte count, a
// position, or -1). Unmarked typed operations (ReadInt, WriteFloat, ...) are little-endian.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace lorimo {

class File;

// Kept for the start-up sequence; the byte order is fixed when the program is built.
void InitByteOrder();

class Stream {
public:
    virtual ~Stream();

    // Bytes read, 0 at the end of the data.
    virtual int32_t Read(void* buffer, uint32_t size) = 0;
    // Bytes written, -1 when the stream refuses to be written.
    virtual int32_t Write(const void* data, uint32_t size) = 0;
    // Most bytes the stream can ever hold, -1 when unbounded.
    virtual int64_t GetMaxSize() = 0;
    virtual int64_t GetSize() = 0;
    virtual int64_t Tell() = 0;
    // The new position.
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;
    // Copies up to size bytes from the source's position to this stream's position.
    virtual int64_t WriteStream(Stream& source, int32_t size);

    virtual int32_t ReadInt16LE(int16_t& v);
    virtual int32_t ReadUInt16LE(uint16_t& v);
    virtual int32_t ReadInt32LE(int32_t& v);
    virtual int32_t ReadUInt32LE(uint32_t& v);
    virtual int32_t ReadInt64LE(int64_t& v);
    virtual int32_t ReadUInt64LE(uint64_t& v);
    virtual int32_t ReadFloatLE(float& v);
    virtual int32_t ReadDoubleLE(double& v);
    virtual int32_t ReadInt16BE(int16_t& v);
    virtual int32_t ReadUInt16BE(uint16_t& v);
    virtual int32_t ReadInt32BE(int32_t& v);
    virtual int32_t ReadUInt32BE(uint32_t& v);
    virtual int32_t ReadInt64BE(int64_t& v);
    virtual int32_t ReadUInt64BE(uint64_t& v);
    virtual int32_t ReadFloatBE(float& v);
    virtual int32_t ReadDoubleBE(double& v);
    virtual int32_t ReadInt8(int8_t& v);
    virtual int32_t ReadUInt8(uint8_t& v);
    virtual int32_t ReadBool(bool& v);
    virtual int32_t ReadInt(int32_t& v);
    virtual int32_t ReadUInt(uint32_t& v);
    virtual int32_t ReadFloat(float& v);
    virtual int32_t ReadDouble(double& v);
    // An int32 byte count n, then n bytes. A negative count, or one larger than the bytes that
    // remain, leaves the string unchanged and returns only the count's 4 bytes.
    virtual int32_t ReadString(std::string& v);

    virtual int32_t WriteInt16LE(int16_t v);
    virtual int32_t WriteUInt16LE(uint16_t v);
    virtual int32_t WriteInt32LE(int32_t v);
    virtual int32_t WriteUInt32LE(uint32_t v);
    virtual int32_t WriteInt64LE(int64_t v);
    virtual int32_t WriteUInt64LE(uint64_t v);
    virtual int32_t WriteFloatLE(float v);
    virtual int32_t WriteDoubleLE(double v);
    virtual int32_t WriteInt16BE(int16_t v);
    virtual int32_t WriteUInt16BE(uint16_t v);
    virtual int32_t WriteInt32BE(int32_t v);
    virtual int32_t WriteUInt32BE(uint32_t v);
    virtual int32_t WriteInt64BE(int64_t v);
    virtual int32_t WriteUInt64BE(uint64_t v);
    virtual int32_t WriteFloatBE(float v);
    virtual int32_t WriteDoubleBE(double v);
    virtual int32_t WriteInt8(int8_t v);
    virtual int32_t WriteUInt8(uint8_t v);
    virtual int32_t WriteBool(bool v);
    virtual int32_t WriteInt(int32_t v);
    virtual int32_t WriteUInt(uint32_t v);
    virtual int32_t WriteFloat(float v);
    virtual int32_t WriteDouble(double v);
    virtual int32_t WriteCString(const char* v);
    virtual int32_t WriteString(const std::string& v);

    int64_t Rewind() { return Seek(0, SEEK_SET); }
};

// A read-buffered stream over a borrowed File.
class FileStream : public Stream {
public:
    FileStream(File* file, int32_t bufferSize);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    int32_t Read(void* buffer, uint32_t size) override;
    // Writes at the stream's position (buffered bytes not yet read are dropped first).
    int32_t Write(const void* data, uint32_t size) override;
    int64_t GetMaxSize() override { return -1; }
    int64_t GetSize() override;
    int64_t Tell() override;
    int64_t Seek(int64_t offset, int32_t origin) override;

private:
    File* file_;
    int32_t bufferSize_;
    int32_t available_ = 0;
    int32_t bufferPosition_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
};

// A stream over a byte buffer that it owns (and grows) or borrows, optionally read-only.
class MemoryStream : public Stream {
public:
    static constexpr int64_t kDefaultGrowth = 16384;

    // Empty and read-only.
    MemoryStream() = default;
    // An owned, writable buffer of that capacity (not cleared).
    MemoryStream(int64_t capacity, int64_t growthStep);
    // A read-only view of the caller's bytes.
    MemoryStream(const void* data, int64_t size);
    // A writable view of the caller's memory; it never grows.
    MemoryStream(void* data, int64_t length, int64_t capacity);
    MemoryStream(const MemoryStream& other);
    MemoryStream& operator=(const MemoryStream& other);
    MemoryStream(MemoryStream&& other) noexcept;
    MemoryStream& operator=(MemoryStream&& other) noexcept;
    ~MemoryStream() override;

    int32_t Read(void* buffer, uint32_t size) override;
    int32_t Write(const void* data, uint32_t size) override;
    int64_t GetMaxSize() override { return owns_ ? -1 : capacity_; }
    int64_t GetSize() override { return length_; }
    int64_t Tell() override { return position_; }
    int64_t Seek(int64_t offset, int32_t origin) override;
    int64_t WriteStream(Stream& source, int32_t size) override;

    // Frees an owned buffer; the stream becomes empty, read-only and not owning.
    void Reset();
    void SetData(const void* data, int64_t size);
    void SetData(void* data, int64_t length, int64_t capacity);
    // An owning stream grows until size more bytes fit at the position.
    void Reserve(int64_t size);
    // Null (and an ERROR line) for a read-only stream.
    uint8_t* WritableData();
    const uint8_t* Data() const { return data_; }
    bool IsWritable() const { return writable_; }
    bool OwnsData() const { return owns_; }
    int64_t GetCapacity() const { return capacity_; }
    void SetGrowth(int64_t step);

private:
    // Makes room for size bytes at the position; the bytes that fit.
    int64_t MakeRoom(int64_t size);
    void Adopt(MemoryStream& other);

    uint8_t* data_ = nullptr;
    int64_t position_ = 0;
    int64_t length_ = 0;
    int64_t capacity_ = 0;
    int64_t growth_ = kDefaultGrowth;
    bool owns_ = false;
    bool writable_ = false;
};

// Stores nothing and counts the bytes written, to size data before producing it.
class SizeCalculatorStream : public Stream {
public:
    int32_t Read(void* buffer, uint32_t size) override;
    int32_t Write(const void* data, uint32_t size) override;
    int64_t GetMaxSize() override { return -1; }
    int64_t GetSize() override { return count_; }
    int64_t Tell() override { return count_; }
    int64_t Seek(int64_t offset, int32_t origin) override;

private:
    int64_t count_ = 0;
};

// A stream over a borrowed byte vector. Writes insert at the position.
class VectorStreamWrapper : public Stream {
public:
    explicit VectorStreamWrapper(std::vector<uint8_t>& vector) : vector_(vector) {}
    VectorStreamWrapper(const VectorStreamWrapper&) = delete;
    VectorStreamWrapper& operator=(const VectorStreamWrapper&) = delete;

    int32_t Read(void* buffer, uint32_t size) override;
    int32_t Write(const void* data, uint32_t size) override;
    int64_t GetMaxSize() override { return -1; }
    int64_t GetSize() override { return static_cast<int64_t>(vector_.size()); }
    int64_t Tell() override { return position_; }
    int64_t Seek(int64_t offset, int32_t origin) override;

private:
    std::vector<uint8_t>& vector_;
    int64_t position_ = 0;
};

}  // namespace lorimo
