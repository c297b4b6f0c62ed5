#pragma once
// A file whose bytes are linked into the program (lorimo_embed_resources in cmake/Lorimo.cmake).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace lorimo {

struct EmbeddedResource {
    std::string_view name;
    // Followed by one zero byte that size does not count.
    const unsigned char* data;
    size_t size;

    std::span<const uint8_t> Bytes() const { return {data, size}; }
    std::string_view Text() const { return {reinterpret_cast<const char*>(data), size}; }
};

}  // namespace lorimo
