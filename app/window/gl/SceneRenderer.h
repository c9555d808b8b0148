#pragma once
// Draws a SceneFrame with OpenGL, in passes:
//   1. the sun's shadow map, kept from frame to frame and drawn again only
//      when it goes stale (ShadowMapCache);
//   2. the depth of the world's planes and large boxes (they lie over one
//      another), then the sky gradient with the sun where none of them is;
//   3. opaque shapes lit over it: the tools in hand (in a depth range of
//      their own, in front of the world) and the world, so the depth test
//      spares hidden pixels;
//   4. see-through shapes blended far to near: the world's, then the tools'.
// Shapes are drawn instanced: one draw call per mesh and pass (Batches.h).
// Where the driver shades only what it has been handed (Mesa's llvmpipe),
// the depth pass and the sky, many pixels in few draws, are handed over as
// soon as they are recorded, so its threads shade them while this thread
// records the rest (see Draw); a shadow map drawn again likewise, in parts.
// A new kind of drawable gets its own step in Draw: opaque ones after the
// sky (it writes no depth, so they cover it), blended ones after the opaque.
#include <cstdint>
#include <map>
#include <string>

#include "app/window/core/Batches.h"
#include "app/window/core/SceneView.h"
#include "app/window/core/ShadowMap.h"
#include "app/window/gl/Gl.h"
#include "app/window/gl/WorldOverlay.h"

namespace yw {

struct MeshData;

// What one frame cost, per pass.
struct PassStats {
  int drawCalls = 0;
  int instances = 0;
  int64_t triangles = 0;
};
struct RenderStats {
  PassStats shadow;  // zero in frames that kept the shadow map and its range
  PassStats world;   // the sky, opaque and see-through shapes
  PassStats held;    // the tools in hand
  int drawCalls() const { return shadow.drawCalls + world.drawCalls + held.drawCalls; }
  int instances() const { return shadow.instances + world.instances + held.instances; }
  int64_t triangles() const { return shadow.triangles + world.triangles + held.triangles; }
};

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

  // The last frame drawn.
  const RenderStats& stats() const { return stats_; }
  // Shadow map redraws since Init.
  uint64_t shadowRedraws() const { return shadowCache_.redraws(); }

 private:
  struct Mesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
  };
  Mesh Upload(const MeshData& data);
  const Mesh& MeshOf(const MeshKey& key);
  void DrawShadowMap(const BatchRange& casters, const Mat4& lightViewProj);
  // Keeps the range map in step with the shadow map: stale when the map is
  // drawn, made over the next frames the map is kept.
  void DrawShadowRange(bool mapRedrawn);
  // Draws batches with the bound program: lit ones also bind the normal and
  // colour; DepthFirst draws only the batches DrawnDepthFirst picks.
  enum class BatchUse { Lit, Shadow, DepthFirst };
  void DrawBatches(const BatchRange& range, BatchUse use, PassStats& stats);
  // Has the driver start shading what was drawn since the last hand-over
  // (a flush), where handOver_ says it pays and something was drawn.
  void HandOver();

  // glDepthRange, in the form the context has.
  void DepthRange(float nearDepth, float farDepth) const;

  bool ready_ = false;
  bool handOver_ = false;  // HandOver flushes
  bool pending_ = false;   // drawn into the bound framebuffer since the last hand-over
  bool gles_ = false;
  Mesh box_, sphere_, sphereMid_, sphereLow_, cylinder_, cylinderMid_, cylinderLow_, plane_;
  Mesh sphereRayCast_;            // no vertex data: a strip of four corners per instance
  std::map<int, Mesh> capsules_;  // by MeshKey detail: height ratio and level
  // The lit program without (0) and with (1) the shadow map look-ups, and
  // with them asking the range map first (2); the same for ray-cast spheres
  // (3, 4, 5) and for flat-faced shapes (6, 7, 8); and the locations of their
  // uniforms.
  struct LitProgram {
    GLuint id = 0;
    struct {
      GLint viewProj, lightViewProj, sunDir, sunColor, ambientSky, ambientGround, eye, fogColor,
          fog, shadowMap, shadowTexel, normalOffset, invViewProj, shadowRange, shadowTaps;
    } u{};
  };
  LitProgram lit_[9];           // by look (see Draw): curved meshes, ray-cast spheres, flat faces
  GLuint litPrograms_[3] = {};  // this frame's, by LitShading
  GLuint depth_ = 0, sky_ = 0, emptyVao_ = 0;  // depth_: the shadow map and the depth pre-pass
  GLuint instanceVbo_ = 0;
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  // The shadow map's depth range per 2x2 texels, round about (DrawShadowRange):
  // the blocks' own, widened across, then down; and a sampler reading the map
  // without comparing.
  GLuint shadowBlock_ = 0, shadowRange_ = 0;  // their programs
  GLuint blockTex_ = 0, blockFbo_ = 0, wideTex_ = 0, wideFbo_ = 0, rangeTex_ = 0, rangeFbo_ = 0;
  GLuint rawDepth_ = 0;
  GLint rangeStepAt_ = -1;
  int rangeStep_ = 0;  // 0: stale, 1: one frame kept, 2: blocks, 3: across, 4: ready
  int shadowSize_ = 2048;
  ShadowMapCache shadowCache_;
  WorldOverlay overlay_;
  BatchList batches_;
  RenderStats stats_;
  GLint depthViewProj_ = -1;
  GLuint sphereDepth_ = 0;  // ray-cast spheres in the shadow map
  GLint sphereDepthInvViewProj_ = -1;
  struct {
    GLint invViewProj, eye, zenith, horizon, ground, toSun, sunGlow;
  } sky{};
};

}  // namespace yw
