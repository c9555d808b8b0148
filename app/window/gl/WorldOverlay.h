#pragma once
// See-through, unlit triangles drawn over the world (the navigation mesh
// when the window shows it): depth-tested against the world, written to no
// depth, so what stands on the mesh still shows, and the mesh shows through
// nothing.
#include <string>
#include <vector>

#include "app/window/gl/Gl.h"
#include "platform/core/Math.h"

namespace yw {

class WorldOverlay {
 public:
  bool Init(bool gles, std::string& error);
  // Three vertices per triangle, world space; uses the current depth range.
  void Draw(const std::vector<Vec3>& triangles, const Color& fill, const Mat4& viewProj);
  void Shutdown();

 private:
  GLuint program_ = 0, vao_ = 0, vbo_ = 0;
  GLint viewProj_ = -1, color_ = -1;
  size_t capacity_ = 0;         // vertices the buffer holds
  std::vector<Vec3> vertices_;  // this frame's triangles and edges
};

}  // namespace yw
