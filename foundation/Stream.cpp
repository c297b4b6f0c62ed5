#include "foundation/Stream.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <new>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo {
namespace {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

template <class U>
U ByteSwap(U v) {
    U out = 0;
    for (size_t i = 0; i < sizeof(U); ++i) {
        out = static_cast<U>((out << 8) | (v & 0xFF));
        v = static_cast<U>(v >> 8);
    }
    return out;
}

// Converts between the host order and the wanted order (the same operation both ways).
template <class U>
U Convert(U v, std::endian order) {
    return order == std::endian::native ? v : ByteSwap(v);
}

template <class T>
using Bits = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

// One Read of the value's bytes; the destination changes only when all of them arrived.
template <class T>
int32_t ReadValue(Stream& s, T& v, std::endian order) {
    Bits<T> raw;
    int32_t n = s.Read(&raw, sizeof raw);
    if (n == static_cast<int32_t>(sizeof raw)) v = std::bit_cast<T>(Convert(raw, order));
    return n;
}

template <class T>
int32_t WriteValue(Stream& s, T v, std::endian order) {
    Bits<T> raw = Convert(std::bit_cast<Bits<T>>(v), order);
    return s.Write(&raw, sizeof raw);
}

constexpr auto LE = std::endian::little;
constexpr auto BE = std::endian::big;

int32_t ClampSize(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

}  // namespace

void InitByteOrder() {}

Stream::~Stream() = default;

int64_t Stream::WriteStream(Stream& source, int32_t size) {
    if (&source == this) {
        int64_t p = Tell();
        return Seek(size, SEEK_CUR) - p;
    }
    int64_t n = std::min<int64_t>(source.GetSize() - source.Tell(), size);
    if (n < 1) return 0;
    const int32_t chunkSize = static_cast<int32_t>(std::min<int64_t>(n, 32768));
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[static_cast<size_t>(chunkSize)]);
    int64_t total = 0;
    while (n > 0) {
        int32_t r = source.Read(chunk.get(), static_cast<uint32_t>(std::min<int64_t>(chunkSize, n)));
        if (r < 1) break;
        int32_t w = Write(chunk.get(), static_cast<uint32_t>(r));
        if (w < 0) break;
        total += w;
        if (w < r) {
            // Leave the source just after the last byte that was written.
            source.Seek(static_cast<int64_t>(w) - r, SEEK_CUR);
            break;
        }
        n -= r;
    }
    return total;
}

int32_t Stream::ReadInt16LE(int16_t& v) {
    return ReadValue(*this, v, LE);
}
int32_t Stream::ReadUInt16LE(uint16_t& v) {
    return ReadValue(*this, v, LE);
}
int32_t Stream::ReadInt32LE(int32_t& v) {
    return ReadValue(*this, v, LE);
}
int32_t Stream::ReadUInt32LE(uint32_t& v) {
    return ReadValue(*this, v, LE);
}
int32_t Stream::ReadInt64LE(int64_t& v) {
    return ReadValue(*this, v, LE);
}
int32_t Stream::ReadUInt64LE(uint64_t& v) {
    return ReadValue(*this, v, LE);
}
int32_t Stream::ReadFloatLE(float& v) {
    return ReadValue(*this, v, LE);
}
int32_t Stream::ReadDoubleLE(double& v) {
    return ReadValue(*this, v, LE);
}
int32_t Stream::ReadInt16BE(int16_t& v) {
    return ReadValue(*this, v, BE);
}
int32_t Stream::ReadUInt16BE(uint16_t& v) {
    return ReadValue(*this, v, BE);
}
int32_t Stream::ReadInt32BE(int32_t& v) {
    return ReadValue(*this, v, BE);
}
int32_t Stream::ReadUInt32BE(uint32_t& v) {
    return ReadValue(*this, v, BE);
}
int32_t Stream::ReadInt64BE(int64_t& v) {
    return ReadValue(*this, v, BE);
}
int32_t Stream::ReadUInt64BE(uint64_t& v) {
    return ReadValue(*this, v, BE);
}
int32_t Stream::ReadFloatBE(float& v) {
    return ReadValue(*this, v, BE);
}
int32_t Stream::ReadDoubleBE(double& v) {
    return ReadValue(*this, v, BE);
}
int32_t Stream::ReadInt8(int8_t& v) {
    return ReadValue(*this, v, LE);
}
int32_t Stream::ReadUInt8(uint8_t& v) {
    return ReadValue(*this, v, LE);
}

int32_t Stream::ReadBool(bool& v) {
    uint8_t byte = 0;
    int32_t n = ReadUInt8(byte);
    if (n == 1) v = byte != 0;
    return n;
}

int32_t Stream::ReadInt(int32_t& v) {
    return ReadInt32LE(v);
}
int32_t Stream::ReadUInt(uint32_t& v) {
    return ReadUInt32LE(v);
}
int32_t Stream::ReadFloat(float& v) {
    return ReadFloatLE(v);
}
int32_t Stream::ReadDouble(double& v) {
    return ReadDoubleLE(v);
}

int32_t Stream::ReadString(std::string& v) {
    int32_t n = -1;
    int32_t counted = ReadInt(n);
    if (n < 0) return counted;
    // A stored length is checked against what remains before anything is allocated for it.
    if (static_cast<int64_t>(n) > GetSize() - Tell()) return counted;
    v.assign(static_cast<size_t>(n), ' ');
    int32_t got = n > 0 ? Read(v.data(), static_cast<uint32_t>(n)) : 0;
    return counted + got;
}

int32_t Stream::WriteInt16LE(int16_t v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteUInt16LE(uint16_t v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteInt32LE(int32_t v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteUInt32LE(uint32_t v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteInt64LE(int64_t v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteUInt64LE(uint64_t v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteFloatLE(float v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteDoubleLE(double v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteInt16BE(int16_t v) {
    return WriteValue(*this, v, BE);
}
int32_t Stream::WriteUInt16BE(uint16_t v) {
    return WriteValue(*this, v, BE);
}
int32_t Stream::WriteInt32BE(int32_t v) {
    return WriteValue(*this, v, BE);
}
int32_t Stream::WriteUInt32BE(uint32_t v) {
    return WriteValue(*this, v, BE);
}
int32_t Stream::WriteInt64BE(int64_t v) {
    return WriteValue(*this, v, BE);
}
int32_t Stream::WriteUInt64BE(uint64_t v) {
    return WriteValue(*this, v, BE);
}
int32_t Stream::WriteFloatBE(float v) {
    return WriteValue(*this, v, BE);
}
int32_t Stream::WriteDoubleBE(double v) {
    return WriteValue(*this, v, BE);
}
int32_t Stream::WriteInt8(int8_t v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteUInt8(uint8_t v) {
    return WriteValue(*this, v, LE);
}
int32_t Stream::WriteBool(bool v) {
    return WriteInt8(v ? 1 : 0);
}
int32_t Stream::WriteInt(int32_t v) {
    return WriteInt32LE(v);
}
int32_t Stream::WriteUInt(uint32_t v) {
    return WriteUInt32LE(v);
}
int32_t Stream::WriteFloat(float v) {
    return WriteFloatLE(v);
}
int32_t Stream::WriteDouble(double v) {
    return WriteDoubleLE(v);
}

int32_t Stream::WriteCString(const char* v) {
    const size_t n = v ? std::strlen(v) : 0;
    int32_t counted = WriteInt(ClampSize(static_cast<int64_t>(n)));
    if (counted < 0) return counted;
    if (n == 0) return counted;
    int32_t w = Write(v, static_cast<uint32_t>(ClampSize(static_cast<int64_t>(n))));
    return w < 0 ? w : counted + w;
}

int32_t Stream::WriteString(const std::string& v) {
    int32_t counted = WriteInt(ClampSize(static_cast<int64_t>(v.size())));
    if (counted < 0 || v.empty()) return counted;
    int32_t w = Write(v.data(), static_cast<uint32_t>(ClampSize(static_cast<int64_t>(v.size()))));
    return w < 0 ? w : counted + w;
}

// FileStream ----------------------------------------------------------------------------------

FileStream::FileStream(File* file, int32_t bufferSize)
    : file_(file),
      bufferSize_(bufferSize > 0 ? bufferSize : 4096),
      buffer_(new uint8_t[static_cast<size_t>(bufferSize_)]()) {}

FileStream::~FileStream() = default;

int32_t FileStream::Read(void* buffer, uint32_t size) {
    const int64_t want = std::min<int64_t>(size, INT32_MAX);
    int64_t copied = 0;
    while (copied < want) {
        if (available_ == 0) {
            available_ = file_->Read(buffer_.get(), bufferSize_);
            bufferPosition_ = 0;
        }
        if (available_ <= 0) {
            available_ = 0;
            break;
        }
        int32_t k = static_cast<int32_t>(std::min<int64_t>(available_, want - copied));
        std::memcpy(static_cast<uint8_t*>(buffer) + copied, buffer_.get() + bufferPosition_,
                    static_cast<size_t>(k));
        bufferPosition_ += k;
        available_ -= k;
        copied += k;
    }
    return static_cast<int32_t>(copied);
}

int32_t FileStream::Write(const void* data, uint32_t size) {
    // The file stands at the end of the buffered bytes; move it back to where this stream is,
    // so that the bytes land at the stream's position and no stale buffer is read later.
    if (available_ > 0 || bufferPosition_ > 0) {
        int64_t position = Tell();
        available_ = bufferPosition_ = 0;
        file_->Seek(position, SEEK_SET);
    }
    return file_->Write(data, ClampSize(size));
}

int64_t FileStream::GetSize() {
    return file_->GetSize();
}

int64_t FileStream::Tell() {
    return file_->Tell() - available_;
}

int64_t FileStream::Seek(int64_t offset, int32_t origin) {
    const int64_t cur = Tell();
    const int64_t target = origin == SEEK_END   ? GetSize() + offset
                           : origin == SEEK_SET ? offset
                                                : cur + offset;
    const int64_t delta = target - cur;
    if (-delta <= bufferPosition_ && delta <= available_) {
        bufferPosition_ += static_cast<int32_t>(delta);
        available_ -= static_cast<int32_t>(delta);
    } else {
        available_ = bufferPosition_ = 0;
        file_->Seek(target, SEEK_SET);
    }
    return target;
}

// MemoryStream --------------------------------------------------------------------------------

MemoryStream::MemoryStream(int64_t capacity, int64_t growthStep)
    : capacity_(std::max<int64_t>(capacity, 0)),
      growth_(growthStep > 0 ? growthStep : kDefaultGrowth),
      owns_(true),
      writable_(true) {
    data_ = new uint8_t[static_cast<size_t>(capacity_)];
}

MemoryStream::MemoryStream(const void* data, int64_t size) {
    SetData(data, size);
}

MemoryStream::MemoryStream(void* data, int64_t length, int64_t capacity) {
    SetData(data, length, capacity);
}

MemoryStream::MemoryStream(const MemoryStream& other) {
    *this = other;
}

MemoryStream& MemoryStream::operator=(const MemoryStream& other) {
    if (&other == this) return *this;
    Reset();
    position_ = other.position_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    growth_ = other.growth_;
    owns_ = other.owns_;
    writable_ = other.writable_;
    if (owns_) {
        data_ = new uint8_t[static_cast<size_t>(capacity_)];
        if (length_ > 0) std::memcpy(data_, other.data_, static_cast<size_t>(length_));
    } else {
        data_ = other.data_;
    }
    return *this;
}

MemoryStream::MemoryStream(MemoryStream&& other) noexcept {
    Adopt(other);
}

MemoryStream& MemoryStream::operator=(MemoryStream&& other) noexcept {
    if (&other != this) {
        Reset();
        Adopt(other);
    }
    return *this;
}

void MemoryStream::Adopt(MemoryStream& other) {
    data_ = other.data_;
    position_ = other.position_;
    length_ = other.length_;
    capacity_ = other.capacity_;
    growth_ = other.growth_;
    owns_ = other.owns_;
    writable_ = other.writable_;
    other.data_ = nullptr;
    other.position_ = other.length_ = other.capacity_ = 0;
    other.owns_ = other.writable_ = false;
}

MemoryStream::~MemoryStream() {
    Reset();
}

void MemoryStream::Reset() {
    if (owns_) delete[] data_;
    data_ = nullptr;
    position_ = length_ = capacity_ = 0;
    owns_ = writable_ = false;
}

void MemoryStream::SetData(const void* data, int64_t size) {
    Reset();
    data_ = static_cast<uint8_t*>(const_cast<void*>(data));
    length_ = capacity_ = std::max<int64_t>(size, 0);
}

void MemoryStream::SetData(void* data, int64_t length, int64_t capacity) {
    Reset();
    data_ = static_cast<uint8_t*>(data);
    length_ = std::max<int64_t>(length, 0);
    capacity_ = std::max(length_, capacity);
    writable_ = true;
}

void MemoryStream::SetGrowth(int64_t step) {
    if (step > 0) growth_ = step;
}

int64_t MemoryStream::MakeRoom(int64_t size) {
    if (position_ + size > capacity_) {
        if (!owns_) return std::max<int64_t>(capacity_ - position_, 0);
        const int64_t capacity = growth_ * ((position_ + size) / growth_ + 1);
        uint8_t* grown = new (std::nothrow) uint8_t[static_cast<size_t>(capacity)];
        if (!grown) {
            LogFormat(LOG_ERROR, "MemoryStream::Write: cannot grow to %lld bytes",
                      static_cast<long long>(capacity));
            return 0;
        }
        if (length_ > 0) std::memcpy(grown, data_, static_cast<size_t>(length_));
        delete[] data_;
        data_ = grown;
        capacity_ = capacity;
    }
    return size;
}

void MemoryStream::Reserve(int64_t size) {
    if (owns_ && size > 0) MakeRoom(size);
}

uint8_t* MemoryStream::WritableData() {
    if (!writable_) {
        LogMessage(LOG_ERROR, kLogChannel,
                   "MemoryStream::WritableData: attempted to access read-only stream");
        return nullptr;
    }
    return data_;
}

int32_t MemoryStream::Read(void* buffer, uint32_t size) {
    const int64_t k = std::min<int64_t>(length_ - position_, std::min<int64_t>(size, INT32_MAX));
    if (k <= 0) return 0;
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(k));
    position_ += k;
    return static_cast<int32_t>(k);
}

int32_t MemoryStream::Write(const void* data, uint32_t size) {
    if (!writable_) {
        LogMessage(LOG_ERROR, kLogChannel, "MemoryStream::Write: attempted to write to a read-only stream");
        return -1;
    }
    const int64_t n = MakeRoom(std::min<int64_t>(size, INT32_MAX));
    if (n <= 0) return 0;
    // Bytes between the old end and a position sought beyond it read as zeros.
    if (position_ > length_) std::memset(data_ + length_, 0, static_cast<size_t>(position_ - length_));
    std::memcpy(data_ + position_, data, static_cast<size_t>(n));
    position_ += n;
    length_ = std::max(length_, position_);
    return static_cast<int32_t>(n);
}

int64_t MemoryStream::Seek(int64_t offset, int32_t origin) {
    int64_t target = offset + (origin == SEEK_SET ? 0 : origin == SEEK_END ? length_ : position_);
    target = std::max<int64_t>(target, 0);
    if (!owns_) target = std::min(target, capacity_);
    position_ = target;
    return position_;
}

int64_t MemoryStream::WriteStream(Stream& source, int32_t size) {
    if (!writable_) {
        LogMessage(LOG_ERROR, kLogChannel,
                   "MemoryStream::WriteStream: attempted to write to a read-only stream");
        return -1;
    }
    if (&source == this) {
        int64_t p = Tell();
        return Seek(size, SEEK_CUR) - p;
    }
    if (size < 1) return 0;
    const int64_t n = MakeRoom(size);
    if (n < 1) return 0;
    if (position_ > length_) std::memset(data_ + length_, 0, static_cast<size_t>(position_ - length_));
    int32_t got = source.Read(data_ + position_, static_cast<uint32_t>(n));
    if (got <= 0) return 0;
    position_ += got;
    length_ = std::max(length_, position_);
    return got;
}

// SizeCalculatorStream ------------------------------------------------------------------------

int32_t SizeCalculatorStream::Read(void*, uint32_t size) {
    return ClampSize(size);
}

int32_t SizeCalculatorStream::Write(const void*, uint32_t size) {
    count_ += size;
    return ClampSize(size);
}

int64_t SizeCalculatorStream::Seek(int64_t offset, int32_t origin) {
    if (origin == SEEK_SET) {
        count_ = std::max<int64_t>(0, offset);
    } else if (origin == SEEK_CUR) {
        count_ = std::max<int64_t>(0, count_ + offset);
    } else {
        LogMessage(LOG_ERROR, kLogChannel, "SizeCalculatorStream SEEK_END not supported.");
        count_ = 0;
    }
    return count_;
}

// VectorStreamWrapper -------------------------------------------------------------------------

int32_t VectorStreamWrapper::Read(void* buffer, uint32_t size) {
    const int64_t k = std::min<int64_t>(static_cast<int64_t>(vector_.size()) - position_,
                                        std::min<int64_t>(size, INT32_MAX));
    if (k <= 0) return 0;
    std::memcpy(buffer, vector_.data() + position_, static_cast<size_t>(k));
    position_ += k;
    return static_cast<int32_t>(k);
}

int32_t VectorStreamWrapper::Write(const void* data, uint32_t size) {
    const int32_t n = ClampSize(size);
    if (static_cast<int64_t>(vector_.size()) < position_) vector_.resize(static_cast<size_t>(position_), 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    vector_.insert(vector_.begin() + position_, bytes, bytes + n);
    position_ += n;
    return n;
}

int64_t VectorStreamWrapper::Seek(int64_t offset, int32_t origin) {
    int64_t base = origin == SEEK_SET   ? 0
                   : origin == SEEK_END ? static_cast<int64_t>(vector_.size())
                                        : position_;
    position_ = std::max<int64_t>(0, offset + base);
    return position_;
}

}  // namespace lorimo
