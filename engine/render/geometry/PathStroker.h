#pragma once
// Strokes: outline polygons of wide strokes by polygon offsetting (with its own cap at each end of
// an open line), dashes cut on the CPU, screen-space stroke meshes of non-scaling strokes and line
// lists of hairlines.

#include <cstdint>
#include <vector>

#include "engine/render/geometry/Mesh.h"
#include "foundation/VectorPath.h"

namespace lorimo::render {

struct LineStyle;
struct TessJobResult;

using Contour = VectorPathPolyline;
using Contours = std::vector<VectorPathPolyline>;

class PathStroker {
public:
    // Closed outline polygons of the stroke: empty for no contours or a width of 0 or less.
    // Coordinates go onto an integer grid of at least 4 (and up to precision) units per width; a
    // round join or cap takes at most 256 points a turn whatever the width;
    // contours that cannot (non-finite or out-of-range points) are omitted with one ERROR line.
    static Contours GetStroke(const Contours& contours, const LineStyle& style, double precision);
};

// The dash pieces (open contours) of the contours under the style's dash pattern, scale and
// offset; each contour starts the pattern afresh. A pattern without a positive length gives no
// pieces; so does an empty one (callers stroke the contours themselves then).
Contours CutDashes(const Contours& contours, const LineStyle& style);

// The screen-space stroke mesh of one contour: four StrokeVertex per point carrying the directions
// to the neighbours; empty with fewer than two distinct points.
Mesh MakeStrokeVertexMesh(const Contour& contour);

// Adds one line list per contour (skipping, with a warning, contours of 32768 lines or more).
void MakeHairlineMesh(TessJobResult& result, const Contours& contours, int32_t style);

}  // namespace lorimo::render
