#include "foundation/Zlib.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "foundation/Log.h"

namespace lorimo::zlib {

namespace {

constexpr size_t kChunk = 32768;

// zlib counts input in uInt; larger buffers are fed in pieces of at most this many bytes.
constexpr uint64_t kMaxFeed = UINT_MAX;

std::string StatusText(const char* what, int status, const z_stream& stream) {
    return std::string("Exception during zlib ") + what + ": (" + std::to_string(status) + ") " +
           (stream.msg ? stream.msg : "");
}

// Moves the next piece of the remaining input into the stream once it has used up the last one.
void Feed(z_stream& stream, const uint8_t*& next, uint64_t& remaining) {
    if (stream.avail_in != 0 || remaining == 0) return;
    const uint64_t piece = std::min(remaining, kMaxFeed);
    stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(next));
    stream.avail_in = static_cast<uInt>(piece);
    next += piece;
    remaining -= piece;
}

}  // namespace

bool Compress(const uint8_t* data, uint64_t size, std::vector<uint8_t>& out, int level) {
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK) {
        LogFormat(LOG_ERROR, "zlib::Compress: deflateInit failed");
        return false;
    }
    std::vector<uint8_t> result;
    uint8_t buffer[kChunk];
    stream.next_out = buffer;
    stream.avail_out = kChunk;
    auto flushFull = [&] {
        if (stream.avail_out == 0) {
            result.insert(result.end(), buffer, buffer + kChunk);
            stream.next_out = buffer;
            stream.avail_out = kChunk;
        }
    };

    const uint8_t* next = data;
    uint64_t remaining = data ? size : 0;
    Feed(stream, next, remaining);
    while (stream.avail_in > 0) {
        const int status = deflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK) {
            LogFormat(LOG_ERROR, "zlib::Compress: %s", StatusText("deflate", status, stream));
            deflateEnd(&stream);
            return false;
        }
        flushFull();
        Feed(stream, next, remaining);
    }

    for (;;) {
        const int status = deflate(&stream, Z_FINISH);
        if (status == Z_STREAM_END) {
            result.insert(result.end(), buffer, buffer + (kChunk - stream.avail_out));
            break;
        }
        if (status != Z_OK) {
            LogFormat(LOG_ERROR, "zlib::Compress: %s", StatusText("compression", status, stream));
            deflateEnd(&stream);
            return false;
        }
        flushFull();
    }
    deflateEnd(&stream);
    out = std::move(result);
    return true;
}

bool Decompress(const uint8_t* data, uint64_t size, std::vector<uint8_t>& out) {
    return DecompressBounded(data, size, UINT64_MAX, out);
}

bool DecompressBounded(const uint8_t* data, uint64_t size, uint64_t maxOutput, std::vector<uint8_t>& out) {
    out.clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        LogFormat(LOG_ERROR, "zlib::Decompress: inflateInit failed");
        return false;
    }
    uint8_t buffer[kChunk];
    const uint8_t* next = data;
    uint64_t remaining = data ? size : 0;
    bool overLimit = false;
    int status;
    do {
        Feed(stream, next, remaining);
        stream.next_out = buffer;
        stream.avail_out = kChunk;
        status = inflate(&stream, Z_NO_FLUSH);
        const uint64_t produced = kChunk - stream.avail_out;
        // Checked before the bytes are kept, so out never holds more than the limit.
        if (produced > maxOutput - out.size()) {
            overLimit = true;
            break;
        }
        out.insert(out.end(), buffer, buffer + produced);
    } while (status == Z_OK);

    const std::string failure =
        status == Z_STREAM_END ? std::string() : StatusText("decompression", status, stream);
    inflateEnd(&stream);
    if (overLimit) {
        out.clear();
        out.shrink_to_fit();
        LogFormat(LOG_ERROR, "zlib::Decompress: the stream inflates to more than the limit of %llu bytes",
                  static_cast<unsigned long long>(maxOutput));
        return false;
    }
    if (status != Z_STREAM_END) {
        LogFormat(LOG_ERROR, "zlib::Decompress: %s", failure);
        return false;
    }
    return true;
}

}  // namespace lorimo::zlib
