#pragma once
// Typed values of SVG presentation attributes and CSS properties, and the pure functions that
// resolve them (lengths against a viewport, opacities, the view-box transform).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/VectorPath.h"

namespace lorimo {

enum class SvgLengthUnit : uint32_t { Number = 0, Px, In, Cm, Mm, Pt, Pc, Percent };
enum class SvgLengthAxis : uint32_t { Horizontal = 0, Vertical, Other };

struct SvgLength {
    float value = 0.0f;
    SvgLengthUnit unit = SvgLengthUnit::Number;
    bool operator==(const SvgLength&) const = default;
};

struct SvgLengthContext {
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    float pixelsPerInch = 96.0f;
};

struct SvgRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    bool operator==(const SvgRect&) const = default;
};

// Column order, like a column-major 2x3 matrix: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct SvgMatrix {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, e = 0.0f, f = 0.0f;
    bool operator==(const SvgMatrix&) const = default;
};

enum class SvgAlign : uint32_t {
    XMinYMin = 0, XMidYMin, XMaxYMin, XMinYMid, XMidYMid, XMaxYMid, XMinYMax, XMidYMax, XMaxYMax, None
};
enum class SvgUnits : uint32_t { UserSpaceOnUse = 0, ObjectBoundingBox };
enum class SvgSpreadMethod : uint32_t { Pad = 0, Reflect, Repeat };
enum class SvgLineCap : uint32_t { Butt = 0, Round, Square };
enum class SvgLineJoin : uint32_t { Miter = 0, Round, Bevel };
enum class SvgFillRule : uint32_t { NonZero = 0, EvenOdd };
enum class SvgVisibility : uint32_t { Visible = 0, Hidden, Collapse };
enum class SvgOverflow : uint32_t { Hidden = 0, Scroll, Visible, Auto };
enum class SvgDisplay : uint32_t {
    None = 0, Inline, Block, ListItem, RunIn, Compact, Marker, Table, InlineTable, TableRowGroup,
    TableHeaderGroup, TableFooterGroup, TableRow, TableColumnGroup, TableColumn, TableCell, TableCaption
};

struct SvgPreserveAspectRatio {
    uint32_t defer = 0;  // bool
    SvgAlign align = SvgAlign::XMidYMid;
    uint32_t slice = 0;  // bool
    bool operator==(const SvgPreserveAspectRatio&) const = default;
};

struct SvgRgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const SvgRgb&) const = default;
};

struct SvgNone {
    bool operator==(const SvgNone&) const = default;
};
struct SvgCurrentColor {
    bool operator==(const SvgCurrentColor&) const = default;
};

using SvgColorValue = std::variant<SvgNone, SvgCurrentColor, SvgRgb>;

struct SvgIriWithFallback {
    std::string id;  // the text after "#"
    SvgColorValue fallback;
    bool operator==(const SvgIriWithFallback&) const = default;
};

using SvgPaint = std::variant<SvgNone, SvgCurrentColor, SvgRgb, SvgIriWithFallback>;
using SvgStopColor = std::variant<SvgCurrentColor, SvgRgb>;

struct SvgPoint {
    float x = 0.0f, y = 0.0f;
    bool operator==(const SvgPoint&) const = default;
};

struct SvgNamedColor {
    const char* name;
    SvgRgb rgb;
};

// The 147 SVG 1.1 colour keywords, sorted by byte-wise name order.
inline constexpr size_t kSvgNamedColorCount = 147;
extern const SvgNamedColor SvgNamedColorTable[kSvgNamedColorCount];

// Case-sensitive lookup of a whole token.
bool FindSvgNamedColor(const char* token, size_t length, SvgRgb& out);

float ResolveSvgLength(const SvgLength& length, SvgLengthAxis axis, const SvgLengthContext& context);
SvgRect ResolveSvgRect(const SvgLength& x, const SvgLength& y, const SvgLength& width, const SvgLength& height,
                       const SvgLengthContext& context);
// A number or percentage clamped to 0..1.
float ClampSvgOpacity(const SvgLength& opacity);
// All zeros when a view-box or viewport dimension is not positive.
SvgMatrix ComputeViewBoxTransform(const SvgRect& viewBox, float viewportWidth, float viewportHeight,
                                  const SvgPreserveAspectRatio& aspect);

// SVG path data ("M10 10 L20 20 ...") as a vector path; empty on any error.
std::optional<VectorPathData> ParseSvgPathData(const char* text);

}  // namespace lorimo
