#pragma once
// What one SWF load produces: the definitions declared before the end of the first frame (shapes,
// texts, images, sprites and buttons), the glyph outlines its texts use, the placements of the
// main timeline's first frame and the stage size. Ids are the file's 16-bit character ids widened
// to signed 32-bit keys. Definition bounds are in twips; geometry, glyph positions and the
// translations of placement and text matrices are in pixels.

#include <cstdint>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/render/geometry/Path2D.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/vector/loader/SWFUnits.h"
#include "engine/vector/swf/SWFBudget.h"
#include "foundation/Bounds.h"
#include "foundation/Path.h"

namespace lorimo::xvg {

enum class SWFLoadError : int32_t {
    None = 0,
    IOError = 1,        // file not opened, image not written or not measurable
    UnexpectedEnd = 2,  // data ended before an End or ShowFrame tag
    Unsupported = 3,    // unknown signature, unknown embedded image format, JPEG alpha not convertible
    Pending = 4,        // the load has not finished (or ended by an exception)
    OverBudget = 5,     // a cap of the load's budget was reached (its message says which and where)
    Cancelled = 6,      // the load's cancel flag was raised
};

struct SWFLoadOptions {
    Path imageFolder;          // receives exported image files
    bool loadContent = false;  // convert shapes, export images, build glyph runs
};

struct SWFShapeDef {
    render::Shape2DBuilder shape;  // built; empty without content
    int32_t id = 0;
    Box2f bounds;  // twips
};

struct SWFGlyphInstance {
    float x = 0.0f, y = 0.0f;  // glyph origin, pixels in the text's space
    float scale = 0.0f;        // outline units to pixels
    int32_t fontId = 0;
    uint32_t glyphIndex = 0;
    uint32_t color = 0;  // 0xRRGGBBAA
};

struct SWFTextDef {
    std::vector<SWFGlyphInstance> glyphs;
    Transform2Df matrix;  // translation in pixels
    Box2f bounds;         // twips
    int32_t id = 0;
};

struct SWFGlyphIndexMap {
    std::unordered_map<uint32_t, int32_t> glyphs;  // glyph index to position in glyphOutlines
    int32_t fontId = 0;
};

struct SWFImageDef {
    Path path{PathLocation::NONE};  // the exported file; location NONE and empty when nothing was exported
    int32_t width = 0, height = 0;
};

enum class SWFInstanceKind : uint8_t { None = 0, Shape = 1, Text = 2, Sprite = 3, Image = 4 };

struct SWFInstance {
    Transform2Df matrix;  // translation in pixels
    float colorMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float colorAdd[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t characterId = 0;
    uint16_t depth = 0;
    uint16_t clipDepth = 0;  // 0: clips nothing
    SWFInstanceKind kind = SWFInstanceKind::None;
};

struct SWFContent {
    std::unordered_map<int32_t, SWFShapeDef> shapes;
    std::unordered_map<int32_t, SWFGlyphIndexMap> fontGlyphs;
    std::unordered_map<int32_t, SWFTextDef> texts;
    std::unordered_map<int32_t, SWFImageDef> images;
    std::unordered_map<int32_t, std::vector<SWFInstance>> sprites;  // first frames of sprites, up states of buttons
    std::vector<render::Path2D> glyphOutlines;
    std::vector<SWFInstance> displayList;  // main timeline's first frame, by depth
    float width = 0.0f, height = 0.0f;     // stage size in twips

    SWFContent() = default;
    SWFContent(SWFContent&& other) noexcept { *this = std::move(other); }
    SWFContent& operator=(SWFContent&& other) noexcept {
        if (this != &other) {
            shapes = std::move(other.shapes);
            fontGlyphs = std::move(other.fontGlyphs);
            texts = std::move(other.texts);
            images = std::move(other.images);
            sprites = std::move(other.sprites);
            glyphOutlines = std::move(other.glyphOutlines);
            displayList = std::move(other.displayList);
            width = std::exchange(other.width, 0.0f);
            height = std::exchange(other.height, 0.0f);
            other.shapes.clear();
            other.fontGlyphs.clear();
            other.texts.clear();
            other.images.clear();
            other.sprites.clear();
            other.glyphOutlines.clear();
            other.displayList.clear();
        }
        return *this;
    }
    SWFContent(const SWFContent&) = delete;
    SWFContent& operator=(const SWFContent&) = delete;
};

struct SWFLoadResult {
    SWFLoadError error = SWFLoadError::Pending;
    SWFContent content;  // empty unless error is None
};

}  // namespace lorimo::xvg
