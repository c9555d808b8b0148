#pragma once
// What the renderer draws for an object: a primitive shape in a colour.
// Sizes are in the object's local units before its scale: a box of `size`,
// a sphere of diameter size.x, a cylinder or capsule of diameter size.x and
// height size.y, a plane of size.x by size.z. Alpha below 1 draws see-through
// (placement previews). These components are final: the renderer's scene
// walk tells them by their exact type.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Shape final : public Component {
 public:
  static constexpr const char* kTypeName = "Shape";
  static void Register(TypeRegistry& r);

  enum Kind { Box = 0, Sphere = 1, Cylinder = 2, Capsule = 3, Plane = 4 };
  int kind = Box;
  Vec3 size{1, 1, 1};
  Vec3 center{0, 0, 0};  // local offset of the shape from the object's origin
  Color color{0.8f, 0.8f, 0.8f, 1};
  bool castShadows = true;
  bool emissive = false;  // drawn unlit (lamps, sky objects, the night's moon)
};

class Camera final : public Component {
 public:
  static constexpr const char* kTypeName = "Camera";
  static void Register(TypeRegistry& r);

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.05f;
  float farClip = 500;
  int depth = 0;  // among shown cameras the highest depth draws
};

class Light final : public Component {
 public:
  static constexpr const char* kTypeName = "Light";
  static void Register(TypeRegistry& r);

  Color color{1, 0.96f, 0.88f, 1};
  float intensity = 1;
  bool shadows = true;  // this light casts shadows when the shadows setting allows
};

}  // namespace yw
