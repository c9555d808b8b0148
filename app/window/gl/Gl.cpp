/*
 * Builds GLSL programs from a shared header and two shader bodies, compiling the vertex stage,
 * then the fragment stage, then linking. A failure at any step deletes the objects made so far and
 * returns 0 with the driver's log in `error`, which success leaves untouched.
 */
#include "app/window/gl/Gl.h"

#include <vector>

namespace yw {

std::string GlslHeader(bool gles) {
  // GLSL ES gives fragment shaders no default precision for float or sampler2DShadow, so both are
  // set here.
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

namespace {

GLuint Compile(GLenum stage, const std::string& source, const char* name, std::string& error) {
  GLuint s = glCreateShader(stage);
  const char* src = source.c_str();
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The reported length counts the terminator; with no log, one zero byte still makes a valid
    // empty string.
    std::vector<char> log(len > 1 ? len : 1, '\0');
    glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(name) + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
            " shader does not compile: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const std::string& header, const char* vertex, const char* fragment,
                    const char* name, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, header + vertex, name, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, header + fragment, name, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion and go when the program does.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    // Longer logs are cut to 1023 characters and the terminator.
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string(name) + " program does not link: " + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace yw
