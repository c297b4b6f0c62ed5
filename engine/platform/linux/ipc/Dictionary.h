#pragma once
// The typed dictionaries that our local peers (the virtual-camera producer, its assistant and the
// camera plug-ins) exchange as messages: string keys mapped to integers, booleans, strings, byte
// blocks, file descriptors, endpoints (a listening socket's path) and surfaces (a shared-memory
// picture's descriptor). Descriptors travel beside the bytes (SCM_RIGHTS); the bytes name them by
// their index among the descriptors of the message.
//
// Wire form, little-endian: "LVD1", u32 entry count, then per entry u8 kind, u16 key length, the
// key, and the value: u64 (integer), u8 0 or 1 (boolean), u32 length and bytes (string, data,
// endpoint), u32 descriptor index (descriptor, surface). A message that breaks any bound below is
// refused whole. libc and the C++ library only: the assistant links it too.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lorimo::ipc {

enum class ValueKind : uint8_t { Integer = 1, Boolean = 2, String = 3, Data = 4, Fd = 5, Endpoint = 6, Surface = 7 };

inline constexpr size_t kMaxMessageBytes = 64 * 1024;
inline constexpr size_t kMaxEntries = 64;
inline constexpr size_t kMaxKeyBytes = 255;
inline constexpr size_t kMaxFds = 4;

struct Value {
    ValueKind kind = ValueKind::Integer;
    uint64_t integer = 0;
    bool boolean = false;
    std::string bytes;  // string, data, endpoint
    int fd = -1;        // descriptor, surface
    bool ownsFd = false;
};

// Owns the descriptors it received (closed with it); descriptors set for sending stay the caller's.
class Dictionary {
public:
    Dictionary() = default;
    ~Dictionary();
    Dictionary(Dictionary&& other) noexcept;
    Dictionary& operator=(Dictionary&& other) noexcept;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void SetInteger(const std::string& key, uint64_t value);
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, std::string value);
    void SetData(const std::string& key, std::string bytes);
    void SetEndpoint(const std::string& key, std::string path);
    // Borrowed: the descriptor must stay open until the message has been sent.
    void SetFd(const std::string& key, int fd);
    void SetSurface(const std::string& key, int fd);

    // A missing value, or one of another kind, reads as 0 / false / empty / -1.
    uint64_t GetInteger(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    std::string GetString(const std::string& key) const;
    const Value* Find(const std::string& key) const;
    // Hands a received descriptor (descriptor or surface) to the caller; -1 when there is none.
    int TakeFd(const std::string& key);

    size_t Size() const { return values_.size(); }
    const std::map<std::string, Value>& Values() const { return values_; }
    void Clear();

private:
    friend bool Decode(const uint8_t*, size_t, const int*, size_t, Dictionary&, std::string&);
    Value& Put(const std::string& key, ValueKind kind);

    std::map<std::string, Value> values_;
};

// The message's bytes and the descriptors to send with them, in index order. False when the
// dictionary breaks a bound (too many entries or descriptors, a key or the whole too long).
bool Encode(const Dictionary& dictionary, std::vector<uint8_t>& bytes, std::vector<int>& fds);

// Reads a message received with `fdCount` descriptors. The descriptors always pass to this call:
// on success `out` owns them, on failure they are closed, and `error` says what was wrong
// (truncated, oversized length, unknown kind, duplicate key, descriptor index or count mismatch).
bool Decode(const uint8_t* bytes, size_t size, const int* fds, size_t fdCount, Dictionary& out, std::string& error);

}  // namespace lorimo::ipc
