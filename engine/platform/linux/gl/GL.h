#pragma once
// OpenGL 3.3 core declarations for the platform's GL code (functions come from libOpenGL).

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
