#pragma once
// The receiver of row-by-row decoding.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/image/ImageData.h"

namespace lorimo::image {

class ImageLoaderCallbacks {
public:
    // Called once, before any row; false stops decoding.
    virtual bool OnImageInfo(const ImageFileInfo& info) = 0;
    // Called once per row, top to bottom, with width × 4 RGBA bytes; the receiver counts rows.
    // False stops decoding.
    virtual bool OnRow(const uint8_t* rgba) = 0;
    virtual ~ImageLoaderCallbacks() = default;
};

// Callbacks over two function objects.
class InlineImageLoaderCallbacks final : public ImageLoaderCallbacks {
public:
    using InfoFunction = std::function<bool(const ImageFileInfo&)>;
    using RowFunction = std::function<bool(const uint8_t*)>;

    InlineImageLoaderCallbacks(InfoFunction onInfo, RowFunction onRow)
        : onInfo_(std::move(onInfo)), onRow_(std::move(onRow)) {}
    bool OnImageInfo(const ImageFileInfo& info) override { return onInfo_(info); }
    bool OnRow(const uint8_t* rgba) override { return onRow_(rgba); }

private:
    InfoFunction onInfo_;
    RowFunction onRow_;
};

}  // namespace lorimo::image
