#include "engine/platform/linux/ipc/Dictionary.h"

#include <unistd.h>

#include <cstring>
#include <set>

namespace lorimo::ipc {
namespace {

constexpr uint8_t kMagic[4] = {'L', 'V', 'D', '1'};

void CloseOwned(std::map<std::string, Value>& values) {
    for (auto& [key, value] : values)
        if (value.ownsFd && value.fd >= 0) ::close(value.fd);
    values.clear();
}

bool IsFdKind(ValueKind kind) { return kind == ValueKind::Fd || kind == ValueKind::Surface; }
bool IsBytesKind(ValueKind kind) {
    return kind == ValueKind::String || kind == ValueKind::Data || kind == ValueKind::Endpoint;
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Reads from a byte range; every read checks what remains first.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    size_t Remaining() const { return size_ - pos_; }
    bool U8(uint8_t& v) { return Take(&v, 1); }
    bool U16(uint16_t& v) {
        uint8_t b[2];
        if (!Take(b, 2)) return false;
        v = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(uint32_t& v) {
        uint8_t b[4];
        if (!Take(b, 4)) return false;
        v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | b[i];
        return true;
    }
    bool U64(uint64_t& v) {
        uint8_t b[8];
        if (!Take(b, 8)) return false;
        v = 0;
        for (int i = 7; i >= 0; --i) v = (v << 8) | b[i];
        return true;
    }
    bool Bytes(std::string& out, size_t n) {
        if (n > Remaining()) return false;
        out.assign(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return true;
    }

private:
    bool Take(void* out, size_t n) {
        if (n > Remaining()) return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace

Dictionary::~Dictionary() { CloseOwned(values_); }

Dictionary::Dictionary(Dictionary&& other) noexcept : values_(std::move(other.values_)) { other.values_.clear(); }

Dictionary& Dictionary::operator=(Dictionary&& other) noexcept {
    if (this != &other) {
        CloseOwned(values_);
        values_ = std::move(other.values_);
        other.values_.clear();
    }
    return *this;
}

void Dictionary::Clear() { CloseOwned(values_); }

Value& Dictionary::Put(const std::string& key, ValueKind kind) {
    Value& value = values_[key];
    if (value.ownsFd && value.fd >= 0) ::close(value.fd);
    value = Value{};
    value.kind = kind;
    return value;
}

void Dictionary::SetInteger(const std::string& key, uint64_t v) { Put(key, ValueKind::Integer).integer = v; }
void Dictionary::SetBool(const std::string& key, bool v) { Put(key, ValueKind::Boolean).boolean = v; }
void Dictionary::SetString(const std::string& key, std::string v) { Put(key, ValueKind::String).bytes = std::move(v); }
void Dictionary::SetData(const std::string& key, std::string v) { Put(key, ValueKind::Data).bytes = std::move(v); }
void Dictionary::SetEndpoint(const std::string& key, std::string v) {
    Put(key, ValueKind::Endpoint).bytes = std::move(v);
}
void Dictionary::SetFd(const std::string& key, int fd) { Put(key, ValueKind::Fd).fd = fd; }
void Dictionary::SetSurface(const std::string& key, int fd) { Put(key, ValueKind::Surface).fd = fd; }

const Value* Dictionary::Find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

uint64_t Dictionary::GetInteger(const std::string& key) const {
    const Value* v = Find(key);
    return v && v->kind == ValueKind::Integer ? v->integer : 0;
}

bool Dictionary::GetBool(const std::string& key) const {
    const Value* v = Find(key);
    return v && v->kind == ValueKind::Boolean && v->boolean;
}

std::string Dictionary::GetString(const std::string& key) const {
    const Value* v = Find(key);
    return v && IsBytesKind(v->kind) ? v->bytes : std::string();
}

int Dictionary::TakeFd(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end() || !IsFdKind(it->second.kind)) return -1;
    const int fd = it->second.fd;
    it->second.fd = -1;
    it->second.ownsFd = false;
    return fd;
}

bool Encode(const Dictionary& dictionary, std::vector<uint8_t>& bytes, std::vector<int>& fds) {
    bytes.clear();
    fds.clear();
    if (dictionary.Size() > kMaxEntries) return false;
    bytes.insert(bytes.end(), kMagic, kMagic + 4);
    PutU32(bytes, uint32_t(dictionary.Size()));
    for (const auto& [key, value] : dictionary.Values()) {
        if (key.empty() || key.size() > kMaxKeyBytes) return false;
        bytes.push_back(uint8_t(value.kind));
        PutU16(bytes, uint16_t(key.size()));
        bytes.insert(bytes.end(), key.begin(), key.end());
        switch (value.kind) {
            case ValueKind::Integer:
                PutU64(bytes, value.integer);
                break;
            case ValueKind::Boolean:
                bytes.push_back(value.boolean ? 1 : 0);
                break;
            case ValueKind::String:
            case ValueKind::Data:
            case ValueKind::Endpoint:
                if (value.bytes.size() > kMaxMessageBytes) return false;
                PutU32(bytes, uint32_t(value.bytes.size()));
                bytes.insert(bytes.end(), value.bytes.begin(), value.bytes.end());
                break;
            case ValueKind::Fd:
            case ValueKind::Surface:
                if (value.fd < 0 || fds.size() >= kMaxFds) return false;
                PutU32(bytes, uint32_t(fds.size()));
                fds.push_back(value.fd);
                break;
        }
        if (bytes.size() > kMaxMessageBytes) return false;
    }
    return true;
}

bool Decode(const uint8_t* bytes, size_t size, const int* fds, size_t fdCount, Dictionary& out, std::string& error) {
    out.Clear();
    auto fail = [&](const char* why) {
        out.Clear();
        for (size_t i = 0; i < fdCount; ++i)
            if (fds[i] >= 0) ::close(fds[i]);
        error = why;
        return false;
    };
    if (fdCount > kMaxFds) return fail("too many descriptors");
    if (size > kMaxMessageBytes) return fail("message too long");
    if (!bytes && size > 0) return fail("truncated");
    Reader in(bytes, size);
    std::string magic;
    if (!in.Bytes(magic, 4)) return fail("truncated");
    if (std::memcmp(magic.data(), kMagic, 4) != 0) return fail("not a dictionary");
    uint32_t count = 0;
    if (!in.U32(count)) return fail("truncated");
    if (count > kMaxEntries) return fail("too many entries");
    std::set<uint32_t> usedFds;
    std::map<std::string, Value> values;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t kind = 0;
        uint16_t keyLength = 0;
        std::string key;
        if (!in.U8(kind) || !in.U16(keyLength)) return fail("truncated");
        if (keyLength == 0 || keyLength > kMaxKeyBytes) return fail("bad key length");
        if (!in.Bytes(key, keyLength)) return fail("truncated");
        if (values.count(key)) return fail("duplicate key");
        Value value;
        value.kind = ValueKind(kind);
        switch (value.kind) {
            case ValueKind::Integer:
                if (!in.U64(value.integer)) return fail("truncated");
                break;
            case ValueKind::Boolean: {
                uint8_t b = 0;
                if (!in.U8(b)) return fail("truncated");
                if (b > 1) return fail("bad boolean");
                value.boolean = b == 1;
                break;
            }
            case ValueKind::String:
            case ValueKind::Data:
            case ValueKind::Endpoint: {
                uint32_t length = 0;
                if (!in.U32(length)) return fail("truncated");
                if (length > in.Remaining()) return fail("length beyond the message");
                in.Bytes(value.bytes, length);
                if (value.kind == ValueKind::Endpoint && (value.bytes.empty() || value.bytes.find('\0') != std::string::npos))
                    return fail("bad endpoint");
                break;
            }
            case ValueKind::Fd:
            case ValueKind::Surface: {
                uint32_t index = 0;
                if (!in.U32(index)) return fail("truncated");
                if (index >= fdCount || fds[index] < 0) return fail("descriptor index out of range");
                if (!usedFds.insert(index).second) return fail("descriptor named twice");
                value.fd = fds[index];
                break;
            }
            default:
                return fail("unknown value kind");
        }
        values.emplace(std::move(key), std::move(value));
    }
    if (in.Remaining() != 0) return fail("bytes after the last entry");
    if (usedFds.size() != fdCount) return fail("descriptor count mismatch");
    for (auto& [key, value] : values)
        if (IsFdKind(value.kind)) value.ownsFd = true;
    out.values_ = std::move(values);
    error.clear();
    return true;
}

}  // namespace lorimo::ipc
