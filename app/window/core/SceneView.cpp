#include "app/window/core/SceneView.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <typeinfo>

#include "platform/physics/ParticleEmitter.h"

namespace yw {

Mat4 ViewMatrix(const Vec3& eye, const Vec3& forward, const Vec3& up) {
  return glm::lookAtLH(eye, eye + forward, up);
}

Mat4 ProjectionMatrix(float fovYDegrees, float aspect, float nearClip, float farClip) {
  const float fov = glm::radians(glm::clamp(fovYDegrees, 1.0f, 179.0f));
  nearClip = std::max(nearClip, 0.001f);
  farClip = std::max(farClip, nearClip * 2);
  return glm::perspectiveLH_NO(fov, std::max(aspect, 0.01f), nearClip, farClip);
}

Vec3 ShapeScale(const Shape& s) {
  switch (s.kind) {
    case Shape::Sphere:
    case Shape::Capsule:
      return Vec3(s.size.x);
    case Shape::Cylinder:
      return Vec3(s.size.x, s.size.y, s.size.x);
    case Shape::Plane:
      return Vec3(s.size.x, 1, s.size.z);
    default:
      return s.size;
  }
}

ViewVolume::ViewVolume(const Mat4& m) {
  // w +- x, w +- y, w +- z >= 0.
  const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  planes_[0] = row3 + row0;
  planes_[1] = row3 - row0;
  planes_[2] = row3 + row1;
  planes_[3] = row3 - row1;
  planes_[4] = row3 + row2;
  planes_[5] = row3 - row2;
}

bool ViewVolume::HoldsSphere(const Vec3& c, float radius) const {
  for (const glm::vec4& p : planes_) {
    const float len = glm::length(Vec3(p));
    if (len < 1e-12f) continue;
    if (glm::dot(Vec3(p), c) + p.w < -radius * len) return false;
  }
  return true;
}

bool ViewVolume::HoldsBox(const Mat4& model, float halfHeight) const {
  // Against each plane, the box is out when its centre lies farther behind
  // the plane than the box reaches towards it (exact for one plane; a box
  // beside a corner of the volume may pass, which only costs a draw).
  const Vec3 c(model[3]), x = 0.5f * Vec3(model[0]), y = halfHeight * Vec3(model[1]),
                          z = 0.5f * Vec3(model[2]);
  for (const glm::vec4& p : planes_) {
    const Vec3 n(p);
    const float reach =
        std::fabs(glm::dot(n, x)) + std::fabs(glm::dot(n, y)) + std::fabs(glm::dot(n, z));
    if (glm::dot(n, c) + p.w < -reach) return false;
  }
  return true;
}

bool SphereInView(const Mat4& viewProj, const Vec3& centre, float radius) {
  return ViewVolume(viewProj).HoldsSphere(centre, radius);
}

float MeshHalfHeight(MeshKind mesh, float capsuleRatio) {
  switch (mesh) {
    case MeshKind::Capsule:
      return 0.5f * capsuleRatio;
    case MeshKind::Plane:
      return 0;
    default:
      return 0.5f;
  }
}

float BoundingRadius(const Mat4& model, float halfHeight) {
  // The farthest corner of the mesh's box; its columns need not be square to
  // one another (a rotated child of an unevenly scaled parent is sheared).
  // One square root: it keeps the order of what it is taken of.
  const Vec3 x = 0.5f * Vec3(model[0]), y = halfHeight * Vec3(model[1]), z = 0.5f * Vec3(model[2]);
  const Vec3 a = x + y + z, b = x + y - z, c = x - y + z, d = x - y - z;
  return std::sqrt(
      std::max(std::max(glm::dot(a, a), glm::dot(b, b)), std::max(glm::dot(c, c), glm::dot(d, d))));
}

Mat4 ChildWorld(const Mat4& parent, const Vec3& position, const Quat& rotation, const Vec3& scale) {
  const glm::mat3 r = glm::mat3_cast(rotation);
  Mat4 w;
  for (int i = 0; i < 3; ++i)
    w[i] = (parent[0] * r[i][0] + parent[1] * r[i][1] + parent[2] * r[i][2]) * scale[i];
  w[3] = parent[0] * position.x + parent[1] * position.y + parent[2] * position.z + parent[3];
  return w;
}

Mat4 TranslateScale(const Mat4& m, const Vec3& offset, const Vec3& scale) {
  Mat4 w;
  for (int i = 0; i < 3; ++i) w[i] = m[i] * scale[i];
  w[3] = m[0] * offset.x + m[1] * offset.y + m[2] * offset.z + m[3];
  return w;
}

bool BoxInView(const Mat4& viewProj, const Mat4& model, float halfHeight) {
  return ViewVolume(viewProj).HoldsBox(model, halfHeight);
}

namespace {

struct Walk {
  explicit Walk(SceneFrame& f) : out(f) {}
  SceneFrame& out;
  const Camera* camera = nullptr;
  uint64_t cameraId = 0;
  Mat4 cameraWorld{1};
  const Light* sun = nullptr;
  Mat4 sunWorld{1};
  const SceneObject* rig = nullptr;  // the object the game names as carrying the sun
  bool sunOnRig = false;             // the sun found sits on (or under) it
  // Per shape in out.opaque / out.transparent: the nearest object at or above
  // it that carries an enabled camera (0: none).
  std::vector<uint64_t> opaqueCamera, transparentCamera;
  std::vector<const ParticleEmitter*> emitters;

  void Visit(const SceneObject& o, const Mat4& parentWorld, bool onRig, uint64_t cameraAbove) {
    if (!o.shownInHierarchy() || o.removed()) return;
    if (&o == rig) onRig = true;
    const Mat4 world =
        ChildWorld(parentWorld, o.localPosition(), o.localRotation(), o.localScale());
    // The types looked for are final, so their exact type tells them (a
    // failed dynamic_cast for each of the many script components costs more
    // than the rest of the walk).
    for (const auto& c : o.components())
      if (!c->removed() && c->enabled() && typeid(*c) == typeid(Camera)) cameraAbove = o.id();
    for (const auto& c : o.components()) {
      if (c->removed() || !c->enabled()) continue;
      const std::type_info& type = typeid(*c);
      if (type == typeid(Shape)) {
        AddShape(static_cast<const Shape&>(*c), world, cameraAbove);
      } else if (type == typeid(ParticleEmitter)) {
        emitters.push_back(static_cast<const ParticleEmitter*>(c.get()));
      } else if (type == typeid(Camera)) {
        auto* cam = static_cast<const Camera*>(c.get());
        // Highest depth wins; among equals the one created first.
        if (!camera || cam->depth > camera->depth ||
            (cam->depth == camera->depth && o.id() < cameraId)) {
          camera = cam;
          cameraId = o.id();
          cameraWorld = world;
        }
      } else if (type == typeid(Light)) {
        auto* l = static_cast<const Light*>(c.get());
        // The rig's light wins over any other; otherwise the first one found.
        if (!sun || (onRig && !sunOnRig)) {
          sun = l;
          sunWorld = world;
          sunOnRig = onRig;
        }
      }
    }
    for (const SceneObject* ch : o.children()) Visit(*ch, world, onRig, cameraAbove);
  }

  void AddShape(const Shape& s, const Mat4& world, uint64_t cameraAbove) {
    if (s.color.a <= 0.001f) return;
    DrawItem d;
    switch (s.kind) {
      case Shape::Sphere:
        d.mesh = MeshKind::Sphere;
        break;
      case Shape::Cylinder:
        d.mesh = MeshKind::Cylinder;
        break;
      case Shape::Capsule:
        d.mesh = MeshKind::Capsule;
        d.capsuleRatio = s.size.x > 0 ? std::max(1.0f, s.size.y / s.size.x) : 1.0f;
        break;
      case Shape::Plane:
        d.mesh = MeshKind::Plane;
        break;
      default:
        d.mesh = MeshKind::Box;
        break;
    }
    d.model = TranslateScale(world, s.center, ShapeScale(s));
    d.radius = BoundingRadius(d.model, MeshHalfHeight(d.mesh, d.capsuleRatio));
    d.color = s.color;
    d.emissive = s.emissive;
    d.castShadows = s.castShadows && s.color.a >= 0.999f;
    const bool seeThrough = d.color.a < 0.999f;
    (seeThrough ? out.transparent : out.opaque).push_back(d);
    (seeThrough ? transparentCamera : opaqueCamera).push_back(cameraAbove);
  }
};

// Particles live in the world wherever their emitter is: each one a small
// square (the plane mesh) turned to face the eye, drawn in its own colour
// (shaded by the sun, a square facing the eye came out dark).
void AddParticles(const std::vector<const ParticleEmitter*>& emitters, const Vec3& eye,
                  SceneFrame& out) {
  for (const ParticleEmitter* e : emitters) {
    const bool seeThrough = e->color.a < 0.999f;
    for (const Particle& p : e->particles()) {
      Vec3 n = eye - p.position;
      if (glm::dot(n, n) < 1e-8f) continue;
      n = glm::normalize(n);
      const Vec3 side = std::fabs(n.y) > 0.99f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
      const Vec3 r = glm::normalize(glm::cross(side, n));
      const Vec3 u = glm::cross(n, r);
      DrawItem d;
      d.mesh = MeshKind::Plane;
      d.model = Mat4(glm::vec4(r * e->size, 0), glm::vec4(n, 0), glm::vec4(u * e->size, 0),
                     glm::vec4(p.position, 1));
      d.radius = e->size;
      d.color = e->color;
      d.emissive = true;
      d.castShadows = false;
      (seeThrough ? out.transparent : out.opaque).push_back(d);
    }
  }
}

// Moves the shapes under `camera` from `world` to `held`, keeping their order.
void SplitHeld(std::vector<DrawItem>& world, const std::vector<uint64_t>& cameraAbove,
               uint64_t camera, std::vector<DrawItem>& held) {
  size_t kept = 0;
  for (size_t i = 0; i < world.size(); ++i) {
    if (camera && cameraAbove[i] == camera)
      held.push_back(world[i]);
    else
      world[kept++] = world[i];
  }
  world.resize(kept);
}

void SortFarthestFirst(std::vector<DrawItem>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
}

Color Mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace

void CollectScene(const Engine& engine, float aspect, SceneFrame& out) {
  out.opaque.clear();
  out.transparent.clear();
  out.heldOpaque.clear();
  out.heldTransparent.clear();
  const RenderSettings& rs = engine.renderSettings();
  Walk w(out);
  w.rig = rs.sunRig.get();
  for (const SceneObject* root : engine.roots())
    if (root->inWorld()) w.Visit(*root, Mat4(1), false, 0);
  const uint64_t camera = w.camera ? w.cameraId : 0;
  SplitHeld(out.opaque, w.opaqueCamera, camera, out.heldOpaque);
  SplitHeld(out.transparent, w.transparentCamera, camera, out.heldTransparent);

  ViewSetup& v = out.view;
  v.night = glm::clamp(rs.night, 0.0f, 1.0f);
  v.sky = Mix(rs.skyDay, rs.skyNight, v.night);
  v.ambient = rs.ambient;
  v.hasCamera = w.camera != nullptr;
  if (w.camera) {
    v.eye = Vec3(w.cameraWorld[3]);
    v.forward = glm::normalize(Vec3(w.cameraWorld * glm::vec4(0, 0, 1, 0)));
    Vec3 up = glm::normalize(Vec3(w.cameraWorld * glm::vec4(0, 1, 0, 0)));
    v.nearClip = w.camera->nearClip;
    v.farClip = w.camera->farClip;
    v.view = ViewMatrix(v.eye, v.forward, up);
    v.projection = ProjectionMatrix(w.camera->fieldOfView, aspect, v.nearClip, v.farClip);
  } else {
    v.view = ViewMatrix(v.eye, v.forward, Vec3(0, 1, 0));
    v.projection = ProjectionMatrix(60, aspect, v.nearClip, v.farClip);
  }
  v.hasSun = w.sun != nullptr;
  if (w.sun) {
    const Vec3 dir = Vec3(w.sunWorld * glm::vec4(0, 0, 1, 0));
    if (glm::length(dir) > 1e-6f) v.sunDirection = glm::normalize(dir);
    v.sunColor = w.sun->color;
    v.sunIntensity = std::max(w.sun->intensity, 0.0f);
    v.sunShadows = w.sun->shadows && rs.shadows();
  } else {
    v.sunIntensity = 0.35f;  // no sun: a dim fill so the scene still reads
    v.sunShadows = false;
  }

  AddParticles(w.emitters, v.eye, out);
  for (auto* list : {&out.opaque, &out.transparent, &out.heldOpaque, &out.heldTransparent})
    for (auto& d : *list) d.distance = glm::distance(Vec3(d.model[3]), v.eye);
  SortFarthestFirst(out.transparent);
  SortFarthestFirst(out.heldTransparent);
}

}  // namespace yw
