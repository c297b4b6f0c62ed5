// Embedded fonts and the glyph runs of static texts. Each glyph of each font that a text uses is
// converted into one outline, shared by every use; glyphs that no text uses are never converted.

#include "engine/vector/loader/SWFLoader.h"
#include "engine/vector/loader/SWFShapeExporter.h"
#include "foundation/FormatString.h"
#include "foundation/Log.h"

namespace lorimo::xvg {

namespace {

constexpr const char* kChannel = "lorimo_log:default";

// Text height (twips) over these gives the factor from outline units to pixels: fonts of
// version 1 and 2 are drawn on a 1024-unit em square, version 3 on 20480 units, and the outline
// exporter divides by 24576.
constexpr float kEmScaleV12 = 0.8333333f;
constexpr float kEmScaleV3 = 16.666666f;

}  // namespace

Box2f RectToBounds(const swf::RECT& rect) {
    const float x0 = float(rect.xmin), x1 = float(rect.xmax), y0 = float(rect.ymin), y1 = float(rect.ymax);
    return Box2f(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
}

void SWFLoader::HandleFont(const swf::DEFINEFONT& tag) { fonts_[tag.id] = tag; }

void SWFLoader::HandleText(const swf::DEFINETEXT& tag) {
    SWFTextDef& text = content_.texts[int32_t(tag.id)];
    text.id = tag.id;
    text.bounds = RectToBounds(tag.bounds);
    text.matrix = SWFMatrixToTransform(tag.matrix, kTwipsPerPixel);
    if (!options_.loadContent) return;

    float x = 0.0f, y = 0.0f;
    uint32_t color = 0x000000FF;
    uint16_t fontId = 0;
    uint16_t height = 1;
    for (const swf::TEXTRECORD& record : tag.records) {
        if (record.flags & 1) x = float(record.xOffset);
        if (record.flags & 2) y = float(record.yOffset);
        if (record.flags & 4) color = record.color.ToRGBA32();
        if (record.flags & 8) {
            fontId = record.font;
            height = record.height;
        }
        auto font = fonts_.find(fontId);
        if (font == fonts_.end()) {
            Log(LOG_WARN, kChannel, FormatString("Could not find definefont id #%d", int32_t(fontId)));
            continue;
        }
        SWFGlyphIndexMap& glyphMap = content_.fontGlyphs[int32_t(fontId)];
        glyphMap.fontId = fontId;
        const float scale = float(height) / (font->second.version == 3 ? kEmScaleV3 : kEmScaleV12);
        for (const swf::GLYPHENTRY& entry : record.glyphs) {
            if (!glyphMap.glyphs.count(entry.index)) {
                glyphMap.glyphs[entry.index] = int32_t(content_.glyphOutlines.size());
                render::Path2D outline;
                if (entry.index < font->second.glyphShapes.size()) {
                    SWFGlyphOutlineExporter exporter(outline, kGlyphExportScale);
                    ExportGlyphShape(exporter, font->second.glyphShapes[entry.index], budget_);
                    if (!budget_->TakePoints(int64_t(outline.points.size()),
                                             FormatString("glyph %d of font %d", int32_t(entry.index), int32_t(fontId))))
                        return;
                }
                content_.glyphOutlines.push_back(std::move(outline));
            }
            SWFGlyphInstance glyph;
            glyph.x = x / kTwipsPerPixel;
            glyph.y = y / kTwipsPerPixel;
            glyph.scale = scale;
            glyph.fontId = fontId;
            glyph.glyphIndex = entry.index;
            glyph.color = color;
            text.glyphs.push_back(glyph);
            x += float(entry.advance);
        }
    }
}

}  // namespace lorimo::xvg
