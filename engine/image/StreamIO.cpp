#include "engine/image/StreamIO.h"

#include <climits>
#include <cstdio>
#include <new>

#include "foundation/FileSystem.h"
#include "foundation/Stream.h"

namespace lorimo::image {

int64_t StreamReader::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    const auto n = static_cast<uint32_t>(count < INT32_MAX ? count : INT32_MAX);
    return stream_.Read(buffer, n);
}

int64_t StreamReader::Tell() { return stream_.Tell(); }
int64_t StreamReader::Seek(int64_t position) { return stream_.Seek(position, SEEK_SET); }
int64_t StreamReader::Size() { return stream_.GetSize(); }

const uint8_t* StreamReader::PeekRemaining(int64_t* count) {
    *count = 0;
    auto* memory = dynamic_cast<MemoryStream*>(&stream_);
    if (memory == nullptr || memory->Data() == nullptr) return nullptr;
    const int64_t position = memory->Tell();
    const int64_t size = memory->GetSize();
    if (position < 0 || position > size) return nullptr;
    *count = size - position;
    return memory->Data() + position;
}

int64_t StreamWriter::Write(const void* data, int64_t count) {
    const auto* p = static_cast<const uint8_t*>(data);
    int64_t done = 0;
    while (done < count) {
        const int64_t part = count - done < INT32_MAX ? count - done : INT32_MAX;
        const int32_t n = stream_.Write(p + done, static_cast<uint32_t>(part));
        if (n <= 0) return done > 0 ? done : n;
        done += n;
    }
    return done;
}

int64_t FileReader::Read(void* buffer, int64_t count) {
    if (count <= 0) return 0;
    return file_.Read(buffer, static_cast<int32_t>(count < INT32_MAX ? count : INT32_MAX));
}
int64_t FileReader::Tell() { return file_.Tell(); }
int64_t FileReader::Seek(int64_t position) { return file_.Seek(position, SEEK_SET); }
int64_t FileReader::Size() { return file_.GetSize(); }

bool ReadWholeFile(File& file, std::unique_ptr<uint8_t[]>& bytes, int64_t& count) {
    count = 0;
    const int64_t size = file.GetSize() - file.Tell();
    if (size < 1) return false;
    bytes.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
    if (!bytes) return false;
    while (count < size) {
        const int64_t part = size - count < INT32_MAX ? size - count : INT32_MAX;
        const int32_t n = file.Read(bytes.get() + count, static_cast<int32_t>(part));
        if (n <= 0) break;
        count += n;
    }
    return count == size;
}

}  // namespace lorimo::image
