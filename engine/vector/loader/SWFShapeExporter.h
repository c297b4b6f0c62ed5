#pragma once
// Receivers of the shape-to-path conversion. SWFShapeExporter collects one shape definition as a
// renderer shape (paths with fills and strokes) in pixels; SWFGlyphOutlineExporter collects the
// contours of one font glyph into a single path. Both divide every twips coordinate by the scale
// given at construction.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/geometry/Path2D.h"
#include "engine/render/geometry/Shape2DBuilder.h"
#include "engine/render/geometry/ShapeStyles.h"
#include "engine/vector/swf/ShapeToPath.h"

namespace lorimo::xvg {

struct SWFImageDef;

// Divisors the loader uses: twips to pixels, and glyph outline units.
inline constexpr double kShapeExportScale = 20.0;
inline constexpr double kGlyphExportScale = 24576.0;

class SWFShapeExporterBase : public IShape {
public:
    explicit SWFShapeExporterBase(double scale) : scale_(scale) {}
    double GetScale() const { return scale_; }

protected:
    ~SWFShapeExporterBase() = default;
    glm::dvec2 ToPoint(const int32_t p[2]) const {
        return {static_cast<double>(p[0]) / scale_, static_cast<double>(p[1]) / scale_};
    }

    double scale_;
};

class SWFShapeExporter final : public SWFShapeExporterBase {
public:
    // images: the load's image table, asked only whether a bitmap id is present; may be null.
    SWFShapeExporter(const std::unordered_map<int32_t, SWFImageDef>* images, double scale);
    ~SWFShapeExporter() = default;

    void BeginShape() override {}
    void BeginFills() override {}
    void PrepareFill() override {}
    void BeginFill(const FILLSTYLE& style) override;
    void BeginLine(const LINESTYLE2& style) override;
    void MoveTo(const int32_t point[2]) override;
    void CurveTo(const int32_t control[2], const int32_t anchor[2]) override;
    void LineTo(const int32_t anchor[2]) override;
    void EndFill() override;
    void EndFills() override {}
    void EndShape() override {}
    void EndLine() override { EndFill(); }

    // The collected shape, built (bounds cover every path, stroked ones grown by half the width).
    render::Shape2DBuilder GetShape();

    // An SWF fill as a renderer fill: solid colour, linear or radial gradient, bitmap fill (the
    // bitmap id kept as the fill's kind); anything else, or a bitmap not in the image table,
    // paints opaque magenta (the missing bitmap with one warning).
    render::FillStyle ConvertFillStyle(const FILLSTYLE& style) const;
    render::LineStyle ConvertLineStyle(const LINESTYLE2& style) const;

private:
    render::Shape2DBuilder builder_;
    render::FillStyle fill_;
    render::LineStyle lineStyle_;
    render::Path2D path_;
    const std::unordered_map<int32_t, SWFImageDef>* images_;
};

// One stop per gradient record, in record order; offsets are ratio / 255.
std::vector<render::GradientStop> BuildGradientStops(const swf::GRADIENT& gradient);

class SWFGlyphOutlineExporter final : public SWFShapeExporterBase {
public:
    // Sets the target's fill rule to non-zero; every contour accumulates in the target.
    SWFGlyphOutlineExporter(render::Path2D& target, double scale);
    ~SWFGlyphOutlineExporter() = default;

    void BeginShape() override {}
    void BeginFills() override {}
    void PrepareFill() override {}
    void BeginFill(const FILLSTYLE&) override {}
    void BeginLine(const LINESTYLE2&) override {}
    void MoveTo(const int32_t point[2]) override { target_->MoveTo(ToPoint(point)); }
    void CurveTo(const int32_t control[2], const int32_t anchor[2]) override {
        target_->QuadTo(ToPoint(control), ToPoint(anchor));
    }
    void LineTo(const int32_t anchor[2]) override { target_->LineTo(ToPoint(anchor)); }
    void EndFill() override {}
    void EndFills() override {}
    void EndShape() override {}
    void EndLine() override {}

private:
    render::Path2D* target_;
};

}  // namespace lorimo::xvg
