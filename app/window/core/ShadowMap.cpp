#include "app/window/core/ShadowMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

namespace yw {

Mat4 LightView(const Vec3& sunDirection) {
  const Vec3 up = std::fabs(sunDirection.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  return glm::lookAtLH(Vec3(0), sunDirection, up);
}

namespace {

uint64_t Hash(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

struct Box2 {
  Vec2 min{1e30f}, max{-1e30f};
  float zMin = 1e30f, zMax = -1e30f;
  void Add(const Vec3& p, float r = 0) {
    min = glm::min(min, Vec2(p) - r);
    max = glm::max(max, Vec2(p) + r);
    zMin = std::min(zMin, p.z - r);
    zMax = std::max(zMax, p.z + r);
  }
  bool empty() const { return min.x > max.x; }
};

bool Inside(const Vec2& innerMin, const Vec2& innerMax, const Vec2& outerMin,
            const Vec2& outerMax) {
  return innerMin.x >= outerMin.x && innerMin.y >= outerMin.y && innerMax.x <= outerMax.x &&
         innerMax.y <= outerMax.y;
}

}  // namespace

ShadowMapCache::Result ShadowMapCache::Update(const SceneFrame& frame, int mapSize) {
  const ViewSetup& v = frame.view;
  const bool sunTurned =
      !valid_ || glm::dot(sunDirection_, v.sunDirection) < std::cos(glm::radians(kSunTurnDegrees));
  const Vec3 sun = sunTurned ? v.sunDirection : sunDirection_;
  const Mat4 lightView = sunTurned ? LightView(sun) : lightView_;

  // The casters: where they spread across the light. The shapes' heights
  // bound where shadows can land.
  std::vector<Caster>& list = scratch_;
  list.clear();
  Box2 casters;
  float yLow = 1e30f, yHigh = -1e30f;
  for (const DrawItem& d : frame.opaque) {
    // Half the height of the unit box under the matrix (a capsule is taller).
    const float tall = d.mesh == MeshKind::Capsule ? d.capsuleRatio : 1.0f;
    const float halfY =
        0.5f * (std::fabs(d.model[0].y) + std::fabs(d.model[1].y) * tall + std::fabs(d.model[2].y));
    yLow = std::min(yLow, d.model[3].y - halfY);
    yHigh = std::max(yHigh, d.model[3].y + halfY);
    if (!d.castShadows || d.emissive || d.mesh == MeshKind::Plane) continue;
    const Vec3 at = Vec3(lightView * glm::vec4(Vec3(d.model[3]), 1));
    list.push_back({at, d.radius, &d.model});
    casters.Add(at, d.radius);
  }
  if (yLow > yHigh) yLow = yHigh = v.eye.y;

  // What the camera sees within the shadow distance and between the lowest
  // and highest shape: the view's pyramid (the eye and its cross-section
  // that far ahead) cut by those two heights.
  Vec3 corners[4];
  int n = 0;
  const Mat4 inv = glm::inverse(v.projection * v.view);
  const float reach = std::min(kShadowDistance, v.farClip);
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) {
      glm::vec4 far = inv * glm::vec4(x, y, 1, 1);
      const Vec3 ray = Vec3(far) / far.w - v.eye;
      const float ahead = glm::dot(ray, v.forward);
      if (ahead > 1e-4f) corners[n++] = v.eye + ray * (reach / ahead);
    }
  Box2 seen;
  auto see = [&](const Vec3& p) { seen.Add(Vec3(lightView * glm::vec4(p, 1))); };
  auto inSlab = [&](const Vec3& p) { return p.y >= yLow && p.y <= yHigh; };
  auto edge = [&](const Vec3& a, const Vec3& b) {
    for (float h : {yLow, yHigh}) {
      const float da = a.y - h, db = b.y - h;
      if ((da < 0) != (db < 0)) see(a + (b - a) * (da / (da - db)));
    }
  };
  if (inSlab(v.eye)) see(v.eye);
  // The corners go round the cross-section: 0 (-1,-1), 1 (-1,1), 3 (1,1), 2 (1,-1).
  const int ring[4] = {0, 1, 3, 2};
  for (int i = 0; i < n; ++i) {
    if (inSlab(corners[i])) see(corners[i]);
    edge(v.eye, corners[i]);
  }
  if (n == 4)
    for (int i = 0; i < 4; ++i) edge(corners[ring[i]], corners[ring[(i + 1) % 4]]);
  if (seen.empty()) see(v.eye);

  // Shadows fall where casters are across the light: the map needs no more.
  Vec2 needMin = seen.min, needMax = seen.max;
  if (!casters.empty()) {
    needMin = glm::max(needMin, casters.min);
    needMax = glm::min(needMax, casters.max);
    if (needMin.x > needMax.x || needMin.y > needMax.y) {  // no caster in sight
      needMin = seen.min;
      needMax = seen.max;
    }
  }
  const Vec2 need = glm::max(needMax - needMin, Vec2(1));
  const float area = need.x * need.y;
  const Vec2 fitted = max_ - min_;
  const bool refit =
      sunTurned || !Inside(needMin, needMax, min_, max_) || area < 0.35f * fitted.x * fitted.y;
  if (refit) {
    const Vec2 pad = glm::max(Vec2(2.0f), need * 0.1f);
    min_ = needMin - pad;
    max_ = needMax + pad;
  }
  // Only casters over the fitted region change the map.
  uint64_t hash = 1469598103934665603ull;
  for (const Caster& c : list)
    if (c.at.x + c.radius >= min_.x && c.at.x - c.radius <= max_.x && c.at.y + c.radius >= min_.y &&
        c.at.y - c.radius <= max_.y)
      hash = Hash(hash, c.model, sizeof(Mat4));
  Result r;
  r.redraw = refit || hash != casters_;
  if (r.redraw) {
    // Depth: from the highest caster to the farthest point in view.
    const float zNear = casters.empty() ? seen.zMin : std::min(casters.zMin, seen.zMin);
    const float zFar = std::max(casters.empty() ? seen.zMax : casters.zMax, seen.zMax);
    const Mat4 proj = glm::orthoLH_NO(min_.x, max_.x, min_.y, max_.y, zNear - 2, zFar + 2);
    depth_ = zFar - zNear + 4;
    viewProj_ = proj * lightView;
  }
  if (r.redraw) ++redraws_;
  valid_ = true;
  sunDirection_ = sun;
  lightView_ = lightView;
  casters_ = hash;
  r.viewProj = viewProj_;
  r.depth = depth_;
  const Vec2 size = max_ - min_;
  r.texel = std::max(size.x, size.y) / static_cast<float>(std::max(mapSize, 1));
  return r;
}

}  // namespace yw
