#include "engine/image/ByteIO.h"

#include <cstring>

namespace lorimo::image {

int64_t MemoryReader::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const int64_t k = count < size_ - position_ ? count : size_ - position_;
    if (k <= 0) return 0;
    std::memcpy(buffer, data_ + position_, static_cast<size_t>(k));
    position_ += k;
    return k;
}

int64_t MemoryReader::Seek(int64_t position) {
    if (position < 0) position = 0;
    if (position > size_) position = size_;
    position_ = position;
    return position_;
}

const uint8_t* MemoryReader::PeekRemaining(int64_t* count) {
    *count = size_ - position_;
    return data_ + position_;
}

int64_t VectorWriter::Write(const void* data, int64_t count) {
    if (count <= 0) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + count);
    return count;
}

bool ReadFully(ByteReader& reader, void* buffer, int64_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const int64_t n = reader.Read(out + done, count - done);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

const uint8_t* ReadRemaining(ByteReader& reader, std::vector<uint8_t>& storage, int64_t* count) {
    *count = 0;
    if (const uint8_t* direct = reader.PeekRemaining(count)) return direct;
    const int64_t start = reader.Tell();
    const int64_t size = reader.Size();
    if (start < 0 || size < 0 || size < start) return nullptr;
    const int64_t remaining = size - start;
    try {
        storage.resize(static_cast<size_t>(remaining));
    } catch (...) {
        return nullptr;
    }
    const bool ok = ReadFully(reader, storage.data(), remaining);
    reader.Seek(start);
    if (!ok) return nullptr;
    *count = remaining;
    return storage.data();
}

}  // namespace lorimo::image
