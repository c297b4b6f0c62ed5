#pragma once
// Fill and line styles of vector shapes, as they are described before tessellation: a fill is
// nothing, a solid colour, a gradient or a bitmap; a line style is a stroke's fill, width, caps,
// join, miter limit and dash pattern. Plain values: copyable, movable, compared member by member
// with IEEE float equality (a NaN never equals anything).

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>

#include "foundation/Bounds.h"
#include "foundation/Color.h"

namespace lorimo::render {

class RenderModel;

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct Matrix2D {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    glm::vec2 Apply(const glm::vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The inverse by the closed formula; a singular matrix gives non-finite members.
    Matrix2D Inverse() const;

    bool operator==(const Matrix2D& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
    bool operator!=(const Matrix2D& o) const { return !(*this == o); }
};

// An empty box stays empty; otherwise the box around the four mapped corners.
Box2f TransformBox(const Box2f& box, const Matrix2D& m);

enum class GradientSpread : int32_t { Pad = 0, Reflect = 1, Repeat = 2 };
// Ratio coordinates are relative to the shape's bounds (0..1); point coordinates are absolute.
enum class GradientUnit : int32_t { Ratio = 0, Point = 1 };

struct GradientStop {
    Color color;
    float offset = 0.0f;

    bool operator==(const GradientStop& o) const { return color == o.color && offset == o.offset; }
    bool operator!=(const GradientStop& o) const { return !(*this == o); }
};

struct Gradient {
    Matrix2D matrix;  // maps shape coordinates into gradient space (the inverse of the placement)
    std::vector<GradientStop> stops;  // sorted by offset, offsets in 0..1, never empty once constructed
    // Linear: from (x0, y0) to (x1, y1). Radial: focal point (x0, y0), circle centred at (x1, y1).
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float r = 0.0f;  // radius; 0 makes the gradient linear
    GradientSpread spread = GradientSpread::Pad;
    GradientUnit unit = GradientUnit::Ratio;

    // Overwrites the four coordinates as given, whatever the unit.
    void SetPoints(float ax0, float ay0, float ax1, float ay1) {
        x0 = ax0;
        y0 = ay0;
        x1 = ax1;
        y1 = ay1;
    }

    bool operator==(const Gradient& o) const;
    bool operator!=(const Gradient& o) const { return !(*this == o); }
};

enum class BitmapWrapMode : int32_t { Repeat = 0, Clamp = 1 };

struct BitmapFillDef {
    int32_t kind = 0;  // stored as given (the key under which shape models share bitmap fill records)
    Matrix2D matrix;   // maps shape coordinates into image space (the inverse of the image transform)
    RenderModel* imageModel = nullptr;  // the image model that supplies the bitmap; not owned
    BitmapWrapMode wrapMode = BitmapWrapMode::Repeat;

    BitmapFillDef() = default;
    // Keeps kind, image model and wrap mode and the inverse of the image transform.
    BitmapFillDef(int32_t kind, RenderModel* imageModel, BitmapWrapMode wrapMode, const Matrix2D& imageTransform);

    bool operator==(const BitmapFillDef& o) const {
        return kind == o.kind && matrix == o.matrix && imageModel == o.imageModel && wrapMode == o.wrapMode;
    }
    bool operator!=(const BitmapFillDef& o) const { return !(*this == o); }
};

class FillStyle {
public:
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kColor = 0;
    static constexpr int32_t kGradient = 1;
    static constexpr int32_t kBitmap = 2;

    FillStyle() = default;
    FillStyle(const Color& color) : value_(color) {}  // NOLINT: a colour is a fill
    explicit FillStyle(Gradient gradient) : value_(std::move(gradient)) {}
    explicit FillStyle(BitmapFillDef bitmap) : value_(std::move(bitmap)) {}

    // Gradients: stops copied with offsets clamped into 0..1 (NaN becomes 0), opaque black at 0 when
    // there are none, stable-sorted by offset; ratio coordinates clamped into 0..1 (NaN becomes 0);
    // the radius kept at 0 or above; the inverse of the matrix stored.
    static FillStyle MakeLinearGradient(const std::vector<GradientStop>& stops, GradientSpread spread,
                                        GradientUnit unit, float x0, float y0, float x1, float y1);
    static FillStyle MakeLinearGradient(const Matrix2D& matrix, const std::vector<GradientStop>& stops,
                                        GradientSpread spread, GradientUnit unit, float x0, float y0, float x1,
                                        float y1);
    // Centre (x1, y1), radius r, focal point (x0, y0).
    static FillStyle MakeRadialGradient(const std::vector<GradientStop>& stops, GradientSpread spread,
                                        GradientUnit unit, float x1, float y1, float r, float x0, float y0);
    static FillStyle MakeRadialGradient(const Matrix2D& matrix, const std::vector<GradientStop>& stops,
                                        GradientSpread spread, GradientUnit unit, float x1, float y1, float r,
                                        float x0, float y0);
    static FillStyle MakeVerticalGradient(const Color& top, const Color& bottom);
    static FillStyle MakeHorizontalGradient(const Color& left, const Color& right);
    // The general gradient construction behind the factories above.
    static FillStyle MakeGradient(const Matrix2D& matrix, const std::vector<GradientStop>& stops,
                                  GradientSpread spread, GradientUnit unit, float x0, float y0, float x1, float y1,
                                  float r);
    static FillStyle MakeBitmapFill(const BitmapFillDef& def) { return FillStyle(def); }

    // -1 no fill, 0 colour, 1 gradient, 2 bitmap fill.
    int32_t GetIndex() const { return static_cast<int32_t>(value_.index()) - 1; }
    bool HasFill() const { return GetIndex() != kNone; }
    const Color* GetSolidColor() const { return std::get_if<Color>(&value_); }
    const Gradient* GetGradient() const { return std::get_if<Gradient>(&value_); }
    Gradient* GetGradient() { return std::get_if<Gradient>(&value_); }
    const BitmapFillDef* GetBitmapFill() const { return std::get_if<BitmapFillDef>(&value_); }
    BitmapFillDef* GetBitmapFill() { return std::get_if<BitmapFillDef>(&value_); }

    // A copy whose colour, or the colour of every gradient stop, is transformed (each channel
    // clamped to 0..1); a bitmap fill or no fill is copied unchanged.
    static FillStyle ApplyColorTransform(const FillStyle& style, const Cxform& cxform);
    // The solid colour, the first stop's colour of a gradient, otherwise opaque black.
    static Color GetColor(const FillStyle& style);

    bool operator==(const FillStyle& o) const { return value_ == o.value_; }
    bool operator!=(const FillStyle& o) const { return !(*this == o); }

private:
    std::variant<std::monostate, Color, Gradient, BitmapFillDef> value_;
};

// Cap values: 0 round, 1 none (butt), 2 square. Join values: 0 round, 1 miter, 2 bevel.
enum : int32_t { kCapRound = 0, kCapButt = 1, kCapSquare = 2 };
enum : int32_t { kJoinRound = 0, kJoinMiter = 1, kJoinBevel = 2 };

// Dash lengths (dash first, then gap, ...) and where along them a stroke starts.
struct LineDash {
    std::vector<float> dashes;
    float offset = 0.0f;
};

struct LineStyle {
    FillStyle fill;               // no fill strokes in opaque black
    float width = -1.0f;          // -1 no stroke, 0 hairline, else the width in shape units
    bool nonScalingStroke = false;  // the width is in screen units and leaves the shape bounds alone
    float miterLimit = 3.0f;
    int32_t startCap = kCapRound;
    int32_t endCap = kCapRound;
    int32_t join = kJoinRound;
    std::vector<float> dashes;  // empty: solid
    float dashOffset = 0.0f;
    float scale = 1.0f;  // multiplies the dash lengths and offset when dashes are cut geometrically

    LineStyle() = default;
    LineStyle(FillStyle fill, int32_t startCap, int32_t endCap, int32_t join, float width, float miterLimit);
    // A solid non-scaling stroke.
    LineStyle(const Color& color, float width);
    // A solid dashed stroke, scaling unless nonScaling is set.
    LineStyle(const Color& color, const LineDash& dash, float width, bool nonScaling = false);

    bool operator==(const LineStyle& o) const;
    bool operator!=(const LineStyle& o) const { return !(*this == o); }
};

// Text forms for logs.
std::string ToString(const GradientStop& stop);
std::string ToString(const Gradient& gradient);
std::string ToString(const BitmapFillDef& bitmap);
const char* GradientSpreadName(GradientSpread spread);  // "" for unknown values
const char* GradientUnitName(GradientUnit unit);        // "" for unknown values

}  // namespace lorimo::render
