#include "engine/vector/loader/SWFShapeExporter.h"

#include <utility>

#include "engine/vector/loader/SWFContent.h"
#include "engine/vector/loader/SWFUnits.h"
#include "foundation/Log.h"

namespace lorimo::xvg {

namespace {

constexpr uint32_t kMagenta = 0xFF00FFFFu;

render::GradientSpread MapSpread(uint8_t spread) {
    if (spread == 0) return render::GradientSpread::Pad;
    if (spread == 1) return render::GradientSpread::Reflect;
    return render::GradientSpread::Repeat;
}

}  // namespace

std::vector<render::GradientStop> BuildGradientStops(const swf::GRADIENT& gradient) {
    std::vector<render::GradientStop> stops;
    const int count = gradient.count < swf::GRADIENT::kMaxRecords ? gradient.count : swf::GRADIENT::kMaxRecords;
    stops.reserve(count);
    for (int i = 0; i < count; ++i) {
        const swf::GRADRECORD& r = gradient.records[i];
        stops.push_back({Color::FromRGBA32(r.color.ToRGBA32()), static_cast<float>(r.ratio / 255.0)});
    }
    return stops;
}

SWFShapeExporter::SWFShapeExporter(const std::unordered_map<int32_t, SWFImageDef>* images, double scale)
    : SWFShapeExporterBase(scale), images_(images) {}

render::FillStyle SWFShapeExporter::ConvertFillStyle(const FILLSTYLE& style) const {
    switch (style.fillType) {
        case 0x00:
            return render::FillStyle(Color::FromRGBA32(style.color.ToRGBA32()));
        case 0x10: {
            const Transform2Df m = SWFMatrixToTransform(style.matrix, 1.0f);
            const double a = m.a, b = m.b, tx = m.tx, ty = m.ty;
            return render::FillStyle::MakeLinearGradient(
                BuildGradientStops(style.gradient), MapSpread(style.gradient.spread), render::GradientUnit::Point,
                static_cast<float>((tx - 16384.0 * a) / scale_), static_cast<float>((ty - 16384.0 * b) / scale_),
                static_cast<float>((tx + 16384.0 * a) / scale_), static_cast<float>((ty + 16384.0 * b) / scale_));
        }
        case 0x12:
        case 0x13: {
            Transform2Df m = SWFMatrixToTransform(style.matrix, 1.0f);
            const float s = static_cast<float>(scale_);
            m = {m.a / s, m.b / s, m.c / s, m.d / s, m.tx / s, m.ty / s};
            const float focus = style.fillType == 0x13 ? style.gradient.focusPoint.ToFloat() : 0.0f;
            return render::FillStyle::MakeRadialGradient(ToMatrix2D(m), BuildGradientStops(style.gradient),
                                                         MapSpread(style.gradient.spread),
                                                         render::GradientUnit::Point, 0.0f, 0.0f, 16384.0f,
                                                         focus * 16384.0f, 0.0f);
        }
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43: {
            const int32_t id = style.bitmapId;
            if (images_ != nullptr && images_->count(id) != 0) {
                Transform2Df m = SWFMatrixToTransform(style.matrix, 1.0f);
                const float s = static_cast<float>(scale_);
                m = {m.a / s, m.b / s, m.c / s, m.d / s, m.tx / s, m.ty / s};
                const bool clamp = style.fillType == 0x41 || style.fillType == 0x43;
                return render::FillStyle(render::BitmapFillDef(
                    id, nullptr, clamp ? render::BitmapWrapMode::Clamp : render::BitmapWrapMode::Repeat,
                    ToMatrix2D(m)));
            }
            LogFormat(LOG_WARN, "Fill image with id: %d is missing", id);
            break;
        }
        default:
            break;
    }
    return render::FillStyle(Color::FromRGBA32(kMagenta));
}

render::LineStyle SWFShapeExporter::ConvertLineStyle(const LINESTYLE2& style) const {
    render::FillStyle fill =
        style.hasFill ? ConvertFillStyle(style.fill) : render::FillStyle(Color::FromRGBA32(style.color.ToRGBA32()));
    const int32_t startCap = style.startCap <= 2 ? int32_t{style.startCap} : int32_t{render::kCapRound};
    const int32_t endCap = style.endCap <= 2 ? int32_t{style.endCap} : int32_t{render::kCapRound};
    int32_t join = render::kJoinMiter;
    if (style.join == 0) join = render::kJoinRound;
    if (style.join == 1) join = render::kJoinBevel;
    const float miterLimit = static_cast<float>(style.miterLimit) * 0.00390625f;
    const float width = static_cast<float>(static_cast<double>(style.width) / scale_);
    return render::LineStyle(std::move(fill), startCap, endCap, join, width, miterLimit);
}

void SWFShapeExporter::BeginFill(const FILLSTYLE& style) { fill_ = ConvertFillStyle(style); }

void SWFShapeExporter::BeginLine(const LINESTYLE2& style) { lineStyle_ = ConvertLineStyle(style); }

void SWFShapeExporter::MoveTo(const int32_t point[2]) {
    path_.CloseIfAtStart();
    path_.MoveTo(ToPoint(point));
}

void SWFShapeExporter::CurveTo(const int32_t control[2], const int32_t anchor[2]) {
    path_.QuadTo(ToPoint(control), ToPoint(anchor));
}

void SWFShapeExporter::LineTo(const int32_t anchor[2]) { path_.LineTo(ToPoint(anchor)); }

void SWFShapeExporter::EndFill() {
    path_.CloseIfAtStart();
    builder_.AddPath(std::move(path_), fill_, lineStyle_);
    path_ = render::Path2D();
    fill_ = render::FillStyle();
    lineStyle_ = render::LineStyle();
}

render::Shape2DBuilder SWFShapeExporter::GetShape() { return builder_.Build(); }

SWFGlyphOutlineExporter::SWFGlyphOutlineExporter(render::Path2D& target, double scale)
    : SWFShapeExporterBase(scale), target_(&target) {
    target.fillRule = render::kFillRuleNonZero;
}

}  // namespace lorimo::xvg
