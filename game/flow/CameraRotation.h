#pragma once
// A mouse-driven orbit rig: while the right or middle mouse button is held
// the rig turns (pitch from "Mouse Y", yaw from "Mouse X", `speed` degrees a
// second per unit), and the scene's main camera, a child of the rig, sits on
// the rig's depth axis at a distance the wheel sets (-8.5 to -2.5) while
// `zoom` is on. Pitch is not limited; x and y come back by a full turn once
// past 360 either way.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class CameraRotation : public Component {
 public:
  static constexpr const char* kTypeName = "CameraRotation";
  static void Register(TypeRegistry& r);

  float speed = 100;
  bool zoom = true;

  static Vec3 clamp(Vec3 v3);

  void Start() override;
  void LateUpdate() override;

 private:
  Vec3 v3{0, 0, 0};
  Vec3 p3{0, 0, -6};
  float cameraZoon = 10;
};

}  // namespace yw
