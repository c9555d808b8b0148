#pragma once
// What one frame of the 3D view shows, gathered from the engine without any
// drawing library: the camera, the sun, the sky and the shapes to draw (opaque
// ones, then see-through ones sorted back to front).
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Shape.h"

namespace yw {

// Which prepared mesh a shape uses; capsules also carry their height ratio.
enum class MeshKind { Box, Sphere, Cylinder, Capsule, Plane };

struct DrawItem {
  MeshKind mesh = MeshKind::Box;
  float capsuleRatio = 1;  // height / diameter, capsules only
  Mat4 model{1};           // unit mesh to world
  Color color;
  bool emissive = false;
  bool castShadows = true;
  float distance = 0;  // from the eye, for sorting and detail
  float radius = 0;    // of a sphere round the shape, centred at model[3]
};

struct ViewSetup {
  bool hasCamera = false;
  Vec3 eye{0, 1.6f, 0};
  Vec3 forward{0, 0, 1};
  Mat4 view{1}, projection{1};
  float nearClip = 0.05f, farClip = 500;
  // Sun: the direction its light travels (the Light object's +Z axis).
  bool hasSun = false;
  Vec3 sunDirection = glm::normalize(Vec3(0.3f, -1, 0.4f));
  Color sunColor{1, 1, 1, 1};
  float sunIntensity = 1;
  bool sunShadows = false;  // the sun casts shadows and the setting allows it
  Color sky, ambient;
  float night = 0;
};

struct SceneFrame {
  ViewSetup view;
  // The world.
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;  // farthest first
  // Shapes on the drawing camera's object or below it (the tools in hand):
  // drawn after the world, over it, in a depth range of their own.
  std::vector<DrawItem> heldOpaque;
  std::vector<DrawItem> heldTransparent;  // farthest first
  // See-through triangles over the world (three vertices each): the
  // navigation mesh when the window shows it. Empty: none.
  std::vector<Vec3> overlay;
  Color overlayColor{0.1f, 0.75f, 1.0f, 0.3f};
};

// Left-handed view and projection (+X right, +Y up, +Z forward; depth -1..1).
Mat4 ViewMatrix(const Vec3& eye, const Vec3& forward, const Vec3& up);
Mat4 ProjectionMatrix(float fovYDegrees, float aspect, float nearClip, float farClip);

// Size of the unit mesh scale for a shape (box size, sphere diameter...). A
// capsule scales uniformly by its diameter: its mesh already has its height.
Vec3 ShapeScale(const Shape& s);

// The six planes of the clip volume of a view-projection, in world space,
// worked out once for a pass and asked about every shape in it.
class ViewVolume {
 public:
  explicit ViewVolume(const Mat4& viewProj);
  // A sphere lies at least partly inside.
  bool HoldsSphere(const Vec3& centre, float radius) const;
  // The mesh's box under `model` may reach inside (false only when it lies
  // wholly outside one of the planes); see BoxInView.
  bool HoldsBox(const Mat4& model, float halfHeight) const;

 private:
  glm::vec4 planes_[6];
};

// A sphere lies at least partly inside the clip volume of `viewProj`.
bool SphereInView(const Mat4& viewProj, const Vec3& centre, float radius);

// Every unit mesh lies in the box of 1 x 1 x 1 round its origin, but for its
// height: a capsule is as tall as its ratio, a plane flat. Half that height.
float MeshHalfHeight(MeshKind mesh, float capsuleRatio);

// The radius of a sphere round `model[3]` holding the mesh's box under `model`.
float BoundingRadius(const Mat4& model, float halfHeight);

// The mesh's box under `model` may reach inside the clip volume of `viewProj`
// (false only when it lies wholly outside one of the six planes). Tighter than
// the bounding sphere for long, thin or flat shapes: fence rails, paths, lawns.
bool BoxInView(const Mat4& viewProj, const Mat4& model, float halfHeight);

// parent * translate(position) * rotate(rotation) * scale(scale), and
// m * translate(offset) * scale(scale): the same sums in the same order as
// the full products, without the terms that multiply by those matrices'
// zeros and ones, so they come out equal (zeros may differ in sign) at a
// fraction of the cost. The scene walk composes every object's matrix so.
Mat4 ChildWorld(const Mat4& parent, const Vec3& position, const Quat& rotation, const Vec3& scale);
Mat4 TranslateScale(const Mat4& m, const Vec3& offset, const Vec3& scale);

// Walks the shown objects. `aspect` is width / height of the view.
void CollectScene(const Engine& engine, float aspect, SceneFrame& out);

}  // namespace yw
