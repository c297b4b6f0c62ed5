#pragma once
// GLSL 330 sources of the copy programs: one vertex stage that makes a full-target quad of four
// triangle-strip vertices from gl_VertexID and maps its texture coordinates through two transform
// rows, and the fragment stages of the copies.

namespace lorimo::platform::glsl {

extern const char* const kCopyVertex;
extern const char* const kCopyRGBFragment;
extern const char* const kCopyAlphaToR8Fragment;
extern const char* const kCopy420PlanarFragment;
extern const char* const kCopy420BiplanarFragment;
extern const char* const kCopy422PackedFragment;

}  // namespace lorimo::platform::glsl
