#include "engine/image/TGA.h"

#include <cstring>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"

namespace lorimo::image {
namespace TGA {

bool ReadHeader(const uint8_t* b, int64_t count, Header& h) {
    if (b == nullptr || count < kHeaderSize) return false;
    auto u16 = [b](int at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); };
    h.idLength = b[0];
    h.colorMapType = b[1];
    h.imageType = b[2];
    h.colorMapFirst = u16(3);
    h.colorMapLength = u16(5);
    h.colorMapEntrySize = b[7];
    h.xOrigin = u16(8);
    h.yOrigin = u16(10);
    h.width = u16(12);
    h.height = u16(14);
    h.pixelDepth = b[16];
    h.descriptor = b[17];
    return true;
}

bool IsValidHeader(const Header& h) {
    if (h.colorMapType >= 2) return false;
    switch (h.imageType) {
        case 1: case 2: case 3: case 9: case 10: case 11: break;
        default: return false;
    }
    switch (h.colorMapEntrySize) {
        case 0: case 8: case 15: case 16: case 24: case 32: break;
        default: return false;
    }
    switch (h.pixelDepth) {
        case 8: case 16: case 24: case 32: break;
        default: return false;
    }
    if (h.descriptor > 63) return false;
    const bool mapped = h.imageType == 1 || h.imageType == 9;
    if (mapped) {
        if (h.colorMapType != 1 || h.colorMapEntrySize == 0) return false;
    } else {
        if (h.colorMapType != 0 || h.colorMapEntrySize != 0) return false;
    }
    if (h.colorMapFirst + h.colorMapLength > 65535) return false;
    if (h.xOrigin + h.width > 65535) return false;
    if (h.yOrigin + h.height > 65535) return false;
    return true;
}

bool ReadValidHeader(ByteReader& reader, Header& header) {
    uint8_t bytes[kHeaderSize];
    if (!ReadFully(reader, bytes, kHeaderSize)) return false;
    return ReadHeader(bytes, kHeaderSize, header) && IsValidHeader(header);
}

PixelFormat HeaderPixelFormat(const Header& h) {
    const bool alpha = (h.descriptor & 0x0F) != 0;
    if (h.imageType == 3 || h.imageType == 11) return alpha ? PixelFormat::GrayAlpha : PixelFormat::Gray;
    return alpha ? PixelFormat::RGBA : PixelFormat::RGB;
}

void FillInfo(const Header& h, ImageFileInfo& info) {
    info.width = h.width;
    info.height = h.height;
    info.interlaced = false;
    info.pixelFormat = HeaderPixelFormat(h);
    info.format = ImageFileFormat::TGA;
}

std::vector<uint8_t> EncodeImage(int32_t width, int32_t height, int32_t stride, const uint8_t* pixels) {
    std::vector<uint8_t> out;
    if (width < 0 || height < 0 || width > 65535 || height > 65535) return out;
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4 + kHeaderSize);
    uint8_t* h = out.data();
    std::memset(h, 0, kHeaderSize);
    h[2] = 2;
    h[12] = static_cast<uint8_t>(width & 0xFF);
    h[13] = static_cast<uint8_t>(width >> 8);
    h[14] = static_cast<uint8_t>(height & 0xFF);
    h[15] = static_cast<uint8_t>(height >> 8);
    h[16] = 32;
    h[17] = 0x28;
    uint8_t* dst = h + kHeaderSize;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<int64_t>(y) * stride;
        for (int32_t x = 0; x < width; ++x, dst += 4, src += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    }
    return out;
}

bool WriteImageFile(const Path& path, int32_t width, int32_t height, int32_t stride, const uint8_t* pixels) {
    const std::vector<uint8_t> bytes = EncodeImage(width, height, stride, pixels);
    if (bytes.empty()) {
        LogFormat(LOG_ERROR, "TGA::WriteImageFile: a %d x %d image does not fit a TGA header", width, height);
        return false;
    }
    const auto size = static_cast<int64_t>(bytes.size());
    return GetFileSystem().WriteFile(path, bytes.data(), static_cast<uint64_t>(size)) == size;
}

}  // namespace TGA

namespace {

enum class Conversion { Gray8, RGB16, BGR24, BGRA32, Mapped24, Mapped32 };

// Reads pixel values from the data, bounded by its end.
struct PixelSource {
    const uint8_t* data;
    int64_t size;
    int64_t position;
    Conversion conversion;
    int bytesPerPixel;
    const uint8_t* colorMap;
    int32_t colorMapLength;
    bool badIndex = false;

    // False at the end of the data or on a colour-map index past the map.
    bool Next(uint8_t rgba[4]) {
        if (size - position < bytesPerPixel) return false;
        const uint8_t* p = data + position;
        position += bytesPerPixel;
        switch (conversion) {
            case Conversion::Gray8:
                rgba[0] = rgba[1] = rgba[2] = p[0];
                rgba[3] = 255;
                return true;
            case Conversion::RGB16: {
                const unsigned v = p[0] | (p[1] << 8);
                rgba[0] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
                rgba[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
                rgba[2] = static_cast<uint8_t>((v & 31) << 3);
                rgba[3] = 255;
                return true;
            }
            case Conversion::BGR24:
                rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = 255;
                return true;
            case Conversion::BGRA32:
                rgba[0] = p[2], rgba[1] = p[1], rgba[2] = p[0], rgba[3] = p[3];
                return true;
            case Conversion::Mapped24:
            case Conversion::Mapped32: {
                const int index = p[0];
                if (index >= colorMapLength) {
                    badIndex = true;
                    return false;
                }
                const int entry = conversion == Conversion::Mapped24 ? 3 : 4;
                const uint8_t* e = colorMap + index * entry;
                rgba[0] = e[2], rgba[1] = e[1], rgba[2] = e[0];
                rgba[3] = entry == 4 ? e[3] : 255;
                return true;
            }
        }
        return false;
    }
};

}  // namespace

ImageDataPtr TGAReadImage(const uint8_t* bytes, int64_t count, ImageAllocPadding padding, ImageFileInfo& info) {
    TGA::Header h;
    if (!TGA::ReadHeader(bytes, count, h) || !TGA::IsValidHeader(h)) {
        LogMessage(LOG_ERROR, kLogChannel, "TGAReadImage: not a valid TGA file");
        return nullptr;
    }
    const int64_t mapStart = TGA::kHeaderSize + h.idLength;
    const int64_t mapBytes = h.colorMapType == 1 ? int64_t{h.colorMapLength} * h.colorMapEntrySize / 8 : 0;
    const int64_t dataStart = mapStart + mapBytes;

    PixelSource src{bytes, count, dataStart, Conversion::Gray8, 1, nullptr, 0};
    switch (h.imageType) {
        case 3:
        case 11:
            if (h.pixelDepth != 8) {
                LogMessage(LOG_ERROR, kLogChannel, "TGAReadImage: only 8-bit grayscale images supported");
                return nullptr;
            }
            break;
        case 2:
        case 10:
            src.conversion = h.pixelDepth == 8    ? Conversion::Gray8
                             : h.pixelDepth == 16 ? Conversion::RGB16
                             : h.pixelDepth == 24 ? Conversion::BGR24
                                                  : Conversion::BGRA32;
            src.bytesPerPixel = h.pixelDepth / 8;
            break;
        default:  // 1 and 9: colour-mapped
            if (h.pixelDepth != 8) {
                LogMessage(LOG_ERROR, kLogChannel, "TGAReadImage: only 8-bit color-mapped images supported");
                return nullptr;
            }
            if (h.colorMapEntrySize != 24 && h.colorMapEntrySize != 32) {
                LogFormat(LOG_ERROR, "TGAReadImage: colormap entry size %d not supported", int{h.colorMapEntrySize});
                return nullptr;
            }
            src.conversion = h.colorMapEntrySize == 24 ? Conversion::Mapped24 : Conversion::Mapped32;
            src.colorMap = bytes + mapStart;
            src.colorMapLength = h.colorMapLength;
            break;
    }
    if (dataStart > count) {
        LogMessage(LOG_ERROR, kLogChannel, "TGAReadImage: unexpected end of data");
        return nullptr;
    }

    // Refused before the image block is allocated: uncompressed pixels must all be present, and
    // run-length packets can cover at most 128 pixels with one header byte and one pixel value.
    const int64_t pixels = int64_t{h.width} * h.height;
    const int64_t available = count - dataStart;
    const int64_t needed = h.imageType <= 3 ? pixels * src.bytesPerPixel
                                            : (pixels + 127) / 128 * (1 + int64_t{src.bytesPerPixel});
    if (available < needed) {
        LogFormat(LOG_ERROR, "TGAReadImage: the file is too small for a %d x %d image", int{h.width}, int{h.height});
        return nullptr;
    }

    TGA::FillInfo(h, info);
    ImageDataPtr image = AllocateImage(h.width, h.height, info.pixelFormat, padding);
    if (!image) return nullptr;

    const int32_t width = h.width, height = h.height;
    const bool topDown = (h.descriptor & 0x20) != 0;
    const bool rightToLeft = (h.descriptor & 0x10) != 0;
    const int64_t total = int64_t{width} * height;
    auto place = [&](int64_t i, const uint8_t rgba[4]) {
        const int32_t r = static_cast<int32_t>(i / width), c = static_cast<int32_t>(i % width);
        const int32_t y = topDown ? r : height - 1 - r;
        const int32_t x = rightToLeft ? width - 1 - c : c;
        std::memcpy(image->Row(y) + int64_t{x} * 4, rgba, 4);
    };

    bool ok = true;
    uint8_t pixel[4];
    if (h.imageType <= 3) {
        for (int64_t i = 0; i < total && ok; ++i) {
            ok = src.Next(pixel);
            if (ok) place(i, pixel);
        }
    } else {
        int64_t i = 0;
        while (i < total && ok) {
            if (src.position >= count) {
                ok = false;
                break;
            }
            const uint8_t packet = bytes[src.position++];
            const int run = (packet & 0x7F) + 1;
            if (packet & 0x80) {
                ok = src.Next(pixel);
                for (int k = 0; k < run && ok && i < total; ++k) place(i++, pixel);
            } else {
                for (int k = 0; k < run && ok && i < total; ++k) {
                    ok = src.Next(pixel);
                    if (ok) place(i++, pixel);
                }
            }
        }
    }
    if (!ok) {
        if (src.badIndex)
            LogMessage(LOG_ERROR, kLogChannel, "TGAReadImage: color-map index past the end of the color map");
        else
            LogMessage(LOG_ERROR, kLogChannel, "TGAReadImage: unexpected end of data");
        return nullptr;
    }
    return image;
}

}  // namespace lorimo::image
