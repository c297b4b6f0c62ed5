#pragma once
// Shared helpers of the image tests: log capture, fixture writers over the real libraries, and
// readers that behave like files (no direct memory access, short reads).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/ByteIO.h"
#include "engine/image/ImageData.h"
#include "foundation/testing/LogCapture.h"

namespace lorimo::image::test {

// Collects every log line while alive; All() gives the messages as one text, one a line.
class LogCapture : public lorimo::test::LogCapture {
public:
    std::string All() const {
        std::string all;
        for (const std::string& message : Messages()) all += message + "\n";
        return all;
    }
    void Clear() { clear(); }
};

struct RGBA {
    uint8_t r, g, b, a;
    bool operator==(const RGBA&) const = default;
};
std::string ToString(const RGBA& p);

// A deterministic test picture.
RGBA Pattern(int x, int y);

// Reads through short reads and offers no direct memory, like a file.
class ChunkedReader final : public ByteReader {
public:
    ChunkedReader(const std::vector<uint8_t>& bytes, int64_t chunk) : bytes_(bytes), chunk_(chunk) {}
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Tell() override { return position_; }
    int64_t Seek(int64_t position) override;
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

private:
    const std::vector<uint8_t>& bytes_;
    int64_t chunk_;
    int64_t position_ = 0;
};

// A writer that accepts only limit bytes in total, then fails.
class FailingWriter final : public ByteWriter {
public:
    explicit FailingWriter(int64_t limit) : limit_(limit) {}
    int64_t Write(const void* data, int64_t count) override;
    int64_t written = 0;

private:
    int64_t limit_;
};

enum class PngModel { Gray1, Gray8, Gray16, GrayAlpha8, RGB8, RGBA8, RGB16, Palette, PaletteTrns };
// A PNG of the pattern in the given colour model, written with libpng.
std::vector<uint8_t> MakePNG(int width, int height, PngModel model, bool interlaced);
// What a decoder must produce for pixel (x, y) of MakePNG's picture.
RGBA ExpectedPNG(PngModel model, int x, int y);

// A JPEG of the pattern (components 1 or 3) with optional APP1 payloads, written with libjpeg.
std::vector<uint8_t> MakeJPEG(int width, int height, int components, const std::vector<std::vector<uint8_t>>& app1 = {},
                              int quality = 100);
// An EXIF APP1 payload with one IFD holding the given (tag, type, count, value) entries.
struct ExifEntry {
    uint16_t tag, type;
    uint32_t count;
    uint16_t value;
};
std::vector<uint8_t> MakeExif(bool littleEndian, const std::vector<ExifEntry>& entries);

struct GifOptions {
    int width = 8, height = 8;
    int screenWidth = 0, screenHeight = 0;  // 0: the frame's size
    bool interlaced = false;
    int transparentIndex = -1;
    bool grey = false;       // a palette of grey levels only
    bool localMap = false;   // the map belongs to the frame instead of the screen
    int colors = 16;
};
// A GIF whose pixel (x, y) has index (x + 3y) % colors, written with giflib.
std::vector<uint8_t> MakeGIF(const GifOptions& options);
RGBA GifPaletteColor(const GifOptions& options, int index);

}  // namespace lorimo::image::test
