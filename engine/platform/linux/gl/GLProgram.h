#pragma once
// Building GL programs from GLSL text, shared by the device's copy programs and the renderers.

#include <string>

#include "engine/platform/linux/gl/GL.h"

namespace lorimo::platform {

// Names used in the error text, so that a failure says which stage or program broke.
struct GLProgramNames {
    const char* vertex;
    const char* fragment;
    const char* program;
};

// Compiles the vertex stage and, when given, the fragment stage, and links them on the current
// context. Returns the program, or 0 with `error` set to "<stage> does not compile: <log>" or
// "<program> does not link: <log>"; nothing is left allocated on failure.
GLuint BuildGLProgram(const char* vertexSource, const char* fragmentSource, const GLProgramNames& names,
                      std::string* error);

}  // namespace lorimo::platform
