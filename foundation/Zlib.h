#pragma once
// Whole-buffer deflate and inflate in the zlib format (header, deflate data, Adler-32), over the
// system zlib.

#include <cstdint>
#include <vector>

namespace lorimo::zlib {

// Deflates size bytes at data with the zlib level (0-9, -1 for zlib's default). On success out's
// contents are replaced by the stream; on failure out is left unchanged and one ERROR line is logged.
bool Compress(const uint8_t* data, uint64_t size, std::vector<uint8_t>& out, int level);

// Inflates one whole zlib stream. out is cleared first and receives the inflated bytes; true only
// when the stream ended properly. On failure out may hold the bytes produced before it, and one
// ERROR line is logged (a truncated stream reports status -5).
bool Decompress(const uint8_t* data, uint64_t size, std::vector<uint8_t>& out);

}  // namespace lorimo::zlib
