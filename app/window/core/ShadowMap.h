#pragma once
// Where the sun's shadow map looks and when it must be drawn again.
//
// The light's view is fitted to the part of the shadow casters' spread that
// the camera sees within kShadowDistance, with some room to spare, so its
// texels stay small. The map is kept from frame to frame and drawn again
// only when the sun has turned past kSunTurn, a caster has moved, been shown
// or hidden, or the camera now sees beyond the fitted region (or much less of
// it, when a tighter fit is worth a redraw).
#include <cstdint>
#include <vector>

#include "app/window/core/SceneView.h"

namespace yw {

constexpr float kShadowDistance = 45;  // metres from the eye that shadows reach
constexpr float kSunTurnDegrees = 0.2f;

class ShadowMapCache {
 public:
  struct Result {
    Mat4 viewProj{1};
    bool redraw = false;  // the map no longer matches the frame: draw it
    float texel = 0;      // metres per texel across the map (the wider side)
    float depth = 1;      // metres from the map's near plane to its far one
  };
  // The light's view-projection for `frame`, which has shadows on.
  Result Update(const SceneFrame& frame, int mapSize);
  // Forget the map (shadows switched off, the GL map lost).
  void Invalidate() { valid_ = false; }
  // Times the map was found stale (for the stats).
  uint64_t redraws() const { return redraws_; }

 private:
  bool valid_ = false;
  Vec3 sunDirection_{0};
  uint64_t casters_ = 0;  // hash of every caster's matrix
  Vec2 min_{0}, max_{0};  // the fitted region, in light space
  Mat4 lightView_{1}, viewProj_{1};
  float depth_ = 1;
  uint64_t redraws_ = 0;
  struct Caster {
    Vec3 at;  // in light space
    float radius;
    const Mat4* model;
  };
  std::vector<Caster> scratch_;
};

// A view along `sunDirection` (light space: x, y across the light, z along it).
Mat4 LightView(const Vec3& sunDirection);

}  // namespace yw
