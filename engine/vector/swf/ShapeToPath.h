#pragma once
// Shape-to-path conversion: the edge and style records of one SWF shape become drawing calls on a
// receiver, layer by layer: closed fill contours grouped by fill style (ascending global index),
// then stroke chains grouped by line style. Coordinates stay integer twips.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/vector/swf/SWFRecords.h"

namespace lorimo::xvg {

using swf::FILLSTYLE;
using swf::LINESTYLE2;

// The receiver of a conversion. Points are (x, y) twips, valid only during the call.
class IShape {
public:
    virtual void BeginShape() = 0;
    virtual void BeginFills() = 0;
    virtual void PrepareFill() = 0;
    virtual void BeginFill(const FILLSTYLE& style) = 0;
    virtual void BeginLine(const LINESTYLE2& style) = 0;
    virtual void MoveTo(const int32_t point[2]) = 0;
    virtual void CurveTo(const int32_t control[2], const int32_t anchor[2]) = 0;
    virtual void LineTo(const int32_t anchor[2]) = 0;
    virtual void EndFill() = 0;
    virtual void EndFills() = 0;
    virtual void EndShape() = 0;
    virtual void EndLine() = 0;

protected:
    // Receivers are never destroyed through this interface.
    ~IShape() = default;
};

struct ShapeEdge {
    int32_t kind = 0;  // 1 straight, 2 quadratic curve
    int32_t lineStyle = 0;
    int32_t fillStyle = 0;
    int32_t fromX = 0, fromY = 0;
    int32_t toX = 0, toY = 0;
    int32_t controlX = 0, controlY = 0;
    int32_t fromVertex = 0, toVertex = 0;
    bool operator==(const ShapeEdge&) const = default;
};

// Global style index (ascending) to its edges.
using EdgeMap = std::map<int32_t, std::vector<ShapeEdge>>;

// Called once per layer after EndShape with the styles begun in that layer's fill and line passes,
// in call order; the pointers are valid only during the call.
using LayerCallback =
    std::function<void(const std::vector<const FILLSTYLE*>& fills, const std::vector<const LINESTYLE2*>& lines)>;

// Converts the shape records that follow the style arrays of a shape definition, read from stream.
void ExportShape(IShape& receiver, swf::SHAPEWITHSTYLE& shape, swf::SWFStream& stream, LayerCallback onLayer);

// Converts one font glyph's bytes (shape version 3, one solid fill, no line styles); its records
// count against the budget when there is one.
void ExportGlyphShape(IShape& receiver, const std::vector<uint8_t>& glyphBytes, swf::SWFBudget* budget = nullptr);

// Chains each entry's edges into contours in place: zero-length edges go, every remaining edge
// lands in exactly one contour, taking at each vertex the free edge with the smallest turn. With
// closedOnly, contours of one edge or of two straight edges are dropped. With a budget, the
// candidates weighed count against it (where says where, for its message); once it stops, the
// building stops and the entries are left empty.
void BuildContours(EdgeMap& edges, bool closedOnly, swf::SWFBudget* budget = nullptr, const std::string& where = {});

}  // namespace lorimo::xvg
