#pragma once
// Reading and writing the foundation's value types through a Stream, little-endian.
// Each write returns the count of its last typed write; each read returns the value.

#include <cstdint>
#include <vector>

#include <glm/ext/matrix_double3x2.hpp>
#include <glm/ext/matrix_float3x2.hpp>
#include <glm/ext/quaternion_float.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "foundation/Bounds.h"
#include "foundation/Color.h"
#include "foundation/Path.h"
#include "foundation/Stream.h"

namespace lorimo {

// The location as an int32, then the text as a string. A location that cannot be read stays
// DEFAULT; the text is normalised.
int32_t WritePath(Stream& s, const Path& path);
Path ReadPath(Stream& s);
// The count as an int32, then each path. A count that is negative, unreadable or larger than the
// remaining bytes could hold gives an empty list; reading stops at the first incomplete path.
int32_t WritePathList(Stream& s, const std::vector<Path>& paths);
std::vector<Path> ReadPathList(Stream& s);

// Min x, min y, max x, max y; the corners are not reordered.
int32_t WriteBox2f(Stream& s, const Box2f& box);
Box2f ReadBox2f(Stream& s);
int32_t WriteBox2d(Stream& s, const Box2d& box);
Box2d ReadBox2d(Stream& s);

int32_t WriteVec2(Stream& s, const glm::vec2& v);
glm::vec2 ReadVec2(Stream& s);
int32_t WriteDVec2(Stream& s, const glm::dvec2& v);
glm::dvec2 ReadDVec2(Stream& s);
glm::vec4 ReadVec4(Stream& s);
// w, x, y, z.
int32_t WriteQuat(Stream& s, const glm::quat& q);
glm::quat ReadQuat(Stream& s);
// Six values column by column; the reader starts from the identity.
int32_t WriteMat3x2(Stream& s, const glm::mat3x2& m);
glm::mat3x2 ReadMat3x2(Stream& s);
int32_t WriteDMat3x2(Stream& s, const glm::dmat3x2& m);
glm::dmat3x2 ReadDMat3x2(Stream& s);

// Alpha, red, green, blue as four floats; the reader gives the members back in their usual order.
int32_t WriteColor(Stream& s, const Color& c);
Color ReadColor(Stream& s);

// A bool (is it the identity), then, when it is not, scale r, g, b, a and offset r, g, b, a.
int32_t WriteCxform(Stream& s, const Cxform& x);
Cxform ReadCxform(Stream& s);

}  // namespace lorimo
