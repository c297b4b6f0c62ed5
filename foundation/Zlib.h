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

// Inflates one whole zlib stream into at most maxOutput bytes, for input whose inflated size an
// outsider chooses. out is cleared first and never grows past maxOutput: a stream that would
// inflate to more is a failure, logged as one ERROR line naming the limit, and out is cleared.
// Otherwise as Decompress.
bool DecompressBounded(const uint8_t* data, uint64_t size, uint64_t maxOutput, std::vector<uint8_t>& out);

}  // namespace lorimo::zlib
