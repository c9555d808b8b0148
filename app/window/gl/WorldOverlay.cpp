/*
 * Packs a triangle list and its edges into one vertex buffer, then draws it in two passes with one
 * flat-colour shader: translucent fill first, darker lines second. Init must succeed, with a GL
 * context current, before Draw has any effect. Shutdown releases the GL objects and resets the
 * state so that Init can run again.
 */
#include "app/window/gl/WorldOverlay.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

namespace yw {

namespace {

const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kFragment = R"(
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

}  // namespace

bool WorldOverlay::Init(bool gles, std::string& error) {
  program_ = BuildProgram(GlslHeader(gles), kVertex, kFragment, "overlay", error);
  if (!program_) return false;
  viewProj_ = glGetUniformLocation(program_, "uViewProj");
  color_ = glGetUniformLocation(program_, "uColor");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // The vertex array records the buffer bound at this moment, so the bind above must come first;
  // later reallocations keep the same buffer name and need no new setup.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  glBindVertexArray(0);
  return true;
}

void WorldOverlay::Draw(const std::vector<Vec3>& triangles, const Color& fill,
                        const Mat4& viewProj) {
  if (!program_ || triangles.size() < 3) return;
  // The triangles, then their edges as lines.
  const size_t tris = triangles.size() / 3 * 3;
  // Leftover vertices are dropped: 7 inputs give tris = 6, then 12 edge vertices follow, 18 in
  // all.
  vertices_.assign(triangles.begin(), triangles.begin() + static_cast<long>(tris));
  for (size_t i = 0; i < tris; i += 3)
    for (size_t k = 0; k < 3; ++k) {
      vertices_.push_back(triangles[i + k]);
      // The modulo closes the outline: k = 2 joins the third corner to the first.
      vertices_.push_back(triangles[i + (k + 1) % 3]);
    }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Storage only grows; smaller meshes reuse it and overwrite its front.
  if (vertices_.size() > capacity_) {
    capacity_ = vertices_.size();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vec3)), nullptr,
                 GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vec3)),
                  vertices_.data());
  glUseProgram(program_);
  glUniformMatrix4fv(viewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Pulled a little toward the eye, so ground it lies on does not hide it.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -4);
  glUniform4f(color_, fill.r, fill.g, fill.b, fill.a);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tris));
  // The edges, stronger, so the mesh reads as cells.
  glUniform4f(color_, fill.r * 0.5f, fill.g * 0.5f, fill.b * 0.5f, std::min(1.0f, fill.a * 2.5f));
  glDrawArrays(GL_LINES, static_cast<GLint>(tris), static_cast<GLsizei>(vertices_.size() - tris));
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_BLEND);
  // Depth clears obey this mask too, so it must be on again before the next one.
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

void WorldOverlay::Shutdown() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  vbo_ = vao_ = program_ = 0;
  // A new buffer has no storage, so the next Draw must see zero here and allocate.
  capacity_ = 0;
}

}  // namespace yw
