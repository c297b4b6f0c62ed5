#pragma once
// Byte forms of vector shapes and their tessellation on a Stream: paths, fill and line styles,
// built shapes, CPU meshes, the tessellation job's input and its result. Little-endian, no magic,
// version or length prefix; each reader reads exactly what its writer wrote.
//
// Readers start from the value's defaults and replace members as they are read. Every count and
// length is checked against the bytes that remain before anything is allocated; a short stream or
// a count it cannot hold stops the reader, which returns what it had and sets *ok to false (ok may
// be null). A well-formed stream leaves *ok untouched.

#include <cstdint>
#include <vector>

#include "engine/render/geometry/Mesh.h"
#include "engine/render/geometry/Path2D.h"
#include "engine/render/geometry/ShapeStyles.h"

namespace lorimo {
class Stream;
}

namespace lorimo::render {

class Shape2DBuilder;
struct TessJobResult;
struct TessellatorJob;

// Dash lengths with the offset and scale they are drawn with.
struct DashPatternRecord {
    std::vector<float> dashes;
    float offset = 0.0f;
    float scale = 1.0f;
};

bool WritePath2D(Stream& s, const Path2D& path);
Path2D ReadPath2D(Stream& s, bool* ok = nullptr);
bool WriteFillStyle(Stream& s, const FillStyle& style);
FillStyle ReadFillStyle(Stream& s, bool* ok = nullptr);
bool WriteGradient(Stream& s, const Gradient& gradient);
Gradient ReadGradient(Stream& s, bool* ok = nullptr);
// The image model is a run-time reference: not written, read back as null.
bool WriteBitmapFillDef(Stream& s, const BitmapFillDef& bitmap);
BitmapFillDef ReadBitmapFillDef(Stream& s, bool* ok = nullptr);
bool WriteLineStyle(Stream& s, const LineStyle& style);
LineStyle ReadLineStyle(Stream& s, bool* ok = nullptr);
bool WriteDashPattern(Stream& s, const DashPatternRecord& dash);
DashPatternRecord ReadDashPattern(Stream& s, bool* ok = nullptr);
// The shape's bounds are written and read as stored, not recomputed.
bool WriteShape2D(Stream& s, const Shape2DBuilder& shape);
Shape2DBuilder ReadShape2D(Stream& s, bool* ok = nullptr);
bool WriteMesh(Stream& s, const Mesh& mesh);
Mesh ReadMesh(Stream& s, bool* ok = nullptr);
bool WriteTessellatorJobInput(Stream& s, const TessellatorJob& input);
TessellatorJob ReadTessellatorJobInput(Stream& s, bool* ok = nullptr);
bool WriteTessJobResult(Stream& s, const TessJobResult& result);
TessJobResult ReadTessJobResult(Stream& s, bool* ok = nullptr);

}  // namespace lorimo::render
