#pragma once
// The stream form of prefab descriptions, in which a loader's result can be kept and read back:
// little-endian values through the stream's typed operations, strings and paths with their int32
// lengths, booleans as one byte.
//
// A shape description is the shape's own stream form followed by the image index of each fill
// style (bitmap fills hold their image as a run-time model, which the shape form leaves out).
//
// What does not come back: an image description's nominal size (read as 1 x 1); glyph outline
// points, stored as floats; an empty image record is written as a 0 byte and reads back empty.

#include "engine/render/scene/Prefab.h"

namespace lorimo {
class Stream;
}

namespace lorimo::render {

// False when the stream refuses bytes.
bool WritePrefabData(Stream& stream, const PrefabData& data);
// False (and `data` emptied) when the bytes end early or state counts larger than what remains.
bool ReadPrefabData(Stream& stream, PrefabData& data);

}  // namespace lorimo::render
