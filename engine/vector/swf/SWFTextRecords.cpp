#include "engine/vector/swf/SWFTextRecords.h"

#include <algorithm>
#include <cstring>

#include "engine/vector/swf/SWFBudget.h"

namespace lorimo::xvg::swf {

GLYPHENTRY::GLYPHENTRY(SWFStream& stream, int glyphBits, int advanceBits) {
    TraceScopeGuard scope(stream, "GLYPHENTRY");
    index = stream.ReadUB(glyphBits, "index");
    advance = stream.ReadSB(advanceBits, "advance");
}

TEXTRECORD::TEXTRECORD(SWFStream& stream, int textVersion, int glyphBits, int advanceBits) {
    TraceScopeGuard scope(stream, "TEXTRECORD");
    flags = stream.ReadUI8("flags");
    if (flags == 0) return;
    if (flags & 8) font = stream.ReadUI16("font");
    if (flags & 4) color = ReadColor(stream, textVersion == 1);
    if (flags & 1) xOffset = stream.ReadSI16("x_offset");
    if (flags & 2) yOffset = stream.ReadSI16("y_offset");
    if (flags & 8) height = stream.ReadUI16("height");
    const int count = stream.ReadUI8("glyph_count");
    // Entries past the end of the data would all read as zero: keep only those whose bits can
    // still arrive (an entry of no bits counts as one), so a count cannot allocate past the data.
    const int64_t bitsEach = std::max(1, std::max(glyphBits, 0) + std::max(advanceBits, 0));
    const int64_t remaining = stream.RemainingOrMax();
    const int64_t fits = remaining > INT64_MAX / 8 ? INT64_MAX : remaining * 8 / bitsEach;
    int n = static_cast<int>(std::min<int64_t>(count, fits));
    // Entries of no bits cost memory and nothing in the file: they count against the budget.
    if (SWFBudget* budget = stream.GetBudget(); budget && n > 0)
        n = static_cast<int>(budget->TakeRecords(static_cast<uint64_t>(n), stream.GetPosition(), "glyph entry"));
    glyphs.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) glyphs.emplace_back(stream, glyphBits, advanceBits);
}

KERNINGRECORD::KERNINGRECORD(SWFStream& stream, bool wideCodes) {
    TraceScopeGuard scope(stream, "KERNINGRECORD");
    if (wideCodes) {
        code1 = stream.ReadUI16("code1");
        code2 = stream.ReadUI16("code2");
    } else {
        code1 = stream.ReadUI8("code1");
        code2 = stream.ReadUI8("code2");
    }
    adjustment = stream.ReadUI16("adjustment");
}

void ACTIONRECORD::Read(SWFStream& stream, int length) {
    if (length > 0) stream.ReadData(nullptr, length, nullptr);
}

void GETURL_ACTIONRECORD::Read(SWFStream& stream, int) {
    url = stream.ReadString("url");
    target = stream.ReadString("target");
}

std::unique_ptr<ACTIONRECORD> ReadActionRecord(SWFStream& stream) {
    const uint8_t c = stream.ReadUI8("action_code");
    const int length = (c & 0x80) ? stream.ReadUI16() : 0;
    std::unique_ptr<ACTIONRECORD> record;
    if ((c & 0x7F) == 3) {
        record = std::make_unique<GETURL_ACTIONRECORD>();
    } else {
        record = std::make_unique<ACTIONRECORD>(static_cast<uint8_t>(c & 0x7F));
    }
    record->Read(stream, length);
    return record;
}

BUTTONCONDACTION::BUTTONCONDACTION(SWFStream& stream) {
    TraceScopeGuard scope(stream, "BUTTONCONDACTION");
    condActionSize = stream.ReadUI16("cond_action_size");
    flags = stream.ReadUI16("flags");
    for (;;) {
        auto action = ReadActionRecord(stream);
        if (action->code == 0) break;
        actions.push_back(std::move(action));
    }
}

BUTTONRECORD::BUTTONRECORD(SWFStream& stream, int buttonVersion) {
    TraceScopeGuard scope(stream, "BUTTONRECORD");
    flags = stream.ReadUI8("flags");
    if (flags == 0) return;
    characterId = stream.ReadUI16("character_id");
    depth = stream.ReadUI16("depth");
    matrix = MATRIX(stream);
    if (buttonVersion == 2) {
        hasCxform = 1;
        cxform = CXFORM(stream, true);
        if (flags & kHasFilterList) FILTERLIST(stream);
        if (flags & kHasBlendMode) blendMode = stream.ReadUI8("blend_mode");
    }
}

FILTER::~FILTER() = default;

namespace {

// The blur, angle, distance and strength fields that the shadow, bevel and gradient filters share.
template <typename F>
void ReadShadowGeometry(SWFStream& stream, F& f) {
    f.blurX = stream.ReadFixed("blur_x");
    f.blurY = stream.ReadFixed("blur_y");
    f.angle = stream.ReadFixed("angle");
    f.distance = stream.ReadFixed("distance");
    f.strength = stream.ReadFixed8("strength");
}

// The flag bits that end those filters: inner shadow, knockout, composite (and on top when asked).
template <typename F>
void ReadShadowFlags(SWFStream& stream, F& f, bool onTop) {
    f.innerShadow = static_cast<uint8_t>(stream.ReadUB(1, "inner_shadow"));
    f.knockout = static_cast<uint8_t>(stream.ReadUB(1, "knockout"));
    f.composite = static_cast<uint8_t>(stream.ReadUB(1, "composite"));
    if constexpr (requires { f.onTop; }) {
        if (onTop) f.onTop = static_cast<uint8_t>(stream.ReadUB(1, "on_top"));
    }
    f.passes = static_cast<uint8_t>(stream.ReadUB(onTop ? 4 : 5, "passes"));
}

void ReadGradientFilterBody(SWFStream& stream, GRADIENTGLOWFILTER& f) {
    f.count = stream.ReadUI8("count");
    f.colors.reserve(f.count);
    for (int i = 0; i < f.count; ++i) f.colors.emplace_back(stream);
    f.ratios.reserve(f.count);
    for (int i = 0; i < f.count; ++i) f.ratios.push_back(stream.ReadUI8("ratio[i]"));
    ReadShadowGeometry(stream, f);
    ReadShadowFlags(stream, f, true);
}

}  // namespace

std::unique_ptr<FILTER> ReadFilter(SWFStream& stream) {
    TraceScopeGuard scope(stream, "FILTER");
    const uint8_t id = stream.ReadUI8("filter_id");
    switch (id) {
        case 0: {
            auto f = std::make_unique<DROPSHADOWFILTER>();
            f->color = RGBA(stream);
            ReadShadowGeometry(stream, *f);
            ReadShadowFlags(stream, *f, false);
            return f;
        }
        case 1: {
            auto f = std::make_unique<BLURFILTER>();
            f->blurX = stream.ReadFixed("blur_x");
            f->blurY = stream.ReadFixed("blur_y");
            f->passes = static_cast<uint8_t>(stream.ReadUB(5, "passes"));
            stream.ReadUB(3, "reserved");
            return f;
        }
        case 2: {
            auto f = std::make_unique<GLOWFILTER>();
            f->color = RGBA(stream);
            f->blurX = stream.ReadFixed("blur_x");
            f->blurY = stream.ReadFixed("blur_y");
            f->strength = stream.ReadFixed8("strength");
            f->innerGlow = static_cast<uint8_t>(stream.ReadUB(1, "inner_glow"));
            f->knockout = static_cast<uint8_t>(stream.ReadUB(1, "knockout"));
            f->composite = static_cast<uint8_t>(stream.ReadUB(1, "composite"));
            f->passes = static_cast<uint8_t>(stream.ReadUB(5, "passes"));
            return f;
        }
        case 3: {
            auto f = std::make_unique<BEVELFILTER>();
            f->shadowColor = RGBA(stream);
            f->highlightColor = RGBA(stream);
            ReadShadowGeometry(stream, *f);
            ReadShadowFlags(stream, *f, true);
            return f;
        }
        case 4: {
            auto f = std::make_unique<GRADIENTGLOWFILTER>();
            ReadGradientFilterBody(stream, *f);
            return f;
        }
        case 5: {
            auto f = std::make_unique<CONVOLUTIONFILTER>();
            f->matrixX = stream.ReadUI8();
            f->matrixY = stream.ReadUI8();
            f->divisor = stream.ReadFloat(nullptr);
            f->bias = stream.ReadFloat(nullptr);
            // At most 255 × 255 values, and never more than the remaining bytes hold.
            const int64_t count = std::min<int64_t>(int64_t{f->matrixX} * f->matrixY, stream.RemainingOrMax() / 4);
            f->matrix.reserve(static_cast<size_t>(count));
            for (int64_t i = 0; i < count; ++i) f->matrix.push_back(stream.ReadFloat(nullptr));
            f->defaultColor = RGBA(stream);
            stream.ReadUB(6);
            f->clamp = static_cast<uint8_t>(stream.ReadUB(1));
            f->preserveAlpha = static_cast<uint8_t>(stream.ReadUB(1));
            return f;
        }
        case 6: {
            auto f = std::make_unique<COLORMATRIXFILTER>();
            uint8_t bytes[80] = {};
            stream.Read(bytes, 80);
            for (int i = 0; i < 20; ++i) {
                const uint32_t bits = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                                      uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24;
                std::memcpy(&f->matrix[i], &bits, 4);
            }
            return f;
        }
        case 7: {
            auto f = std::make_unique<GRADIENTBEVELFILTER>();
            ReadGradientFilterBody(stream, *f);
            return f;
        }
        default:
            return nullptr;
    }
}

std::vector<std::unique_ptr<FILTER>> FILTERLIST(SWFStream& stream) {
    TraceScopeGuard scope(stream, "FILTERLIST");
    const int count = stream.ReadUI8("filter_count");
    std::vector<std::unique_ptr<FILTER>> filters;
    filters.reserve(static_cast<size_t>(std::min<int64_t>(count, stream.RemainingOrMax())));
    for (int i = 0; i < count; ++i) filters.push_back(ReadFilter(stream));
    return filters;
}

}  // namespace lorimo::xvg::swf
