#pragma once
// Draws a SceneFrame with OpenGL: a sky gradient with the sun, the sun's
// shadow map, lit opaque shapes, then see-through ones blended back to front.
#include <map>
#include <string>

#include "app/window/core/SceneView.h"
#include "app/window/gl/Gl.h"

namespace yw {

struct MeshData;

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current GL context; false with a message when shaders fail.
  bool Init(bool gles, std::string& error);
  // Draws into the bound framebuffer of width x height pixels.
  void Draw(const SceneFrame& frame, int width, int height);
  void Shutdown();

 private:
  struct Mesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
  };
  Mesh Upload(const MeshData& data);
  const Mesh& MeshFor(const DrawItem& d, bool coarse);
  void DrawShadowMap(const SceneFrame& frame, const Mat4& lightViewProj);
  void DrawItems(const std::vector<DrawItem>& items, const Mat4& viewProj);
  Mat4 LightViewProjection(const ViewSetup& v) const;

  bool ready_ = false;
  Mesh box_, sphere_, sphereMid_, sphereLow_, cylinder_, plane_;
  std::map<int, Mesh> capsules_;  // by height ratio in hundredths
  GLuint lit_ = 0, shadow_ = 0, sky_ = 0, emptyVao_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 2048;
  // Uniform locations of the lit program.
  struct {
    GLint model, normalMat, viewProj, lightViewProj, color, emissive, sunDir, sunColor, ambientSky,
        ambientGround, eye, fogColor, fog, shadowOn, shadowMap, shadowTexel, normalOffset;
  } u_{};
  GLint shadowModel_ = -1, shadowViewProj_ = -1;
  struct {
    GLint invViewProj, eye, zenith, horizon, ground, toSun, sunGlow;
  } sky{};
};

}  // namespace yw
