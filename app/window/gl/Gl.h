#pragma once
// OpenGL 3.3 core / OpenGL ES 3.0 entry points, linked directly from libGL.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#include <string>

namespace yw {

// The "#version" header for shaders: GLSL 3.30 core, or GLSL ES 3.00 with
// default precisions. Shader bodies keep to what both accept.
std::string GlslHeader(bool gles);

// Compiles and links a program; 0 with a message naming the stage on failure.
GLuint BuildProgram(const std::string& header, const char* vertex, const char* fragment,
                    const char* name, std::string& error);

}  // namespace yw
