/*
 * Keeps the rig's angles in v3 and the camera's local position in p3, and writes both out after
 * the frame's updates.
 */
#include "game/flow/CameraRotation.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameTime.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"

namespace yw {

void CameraRotation::Register(TypeRegistry& r) {
  r.Add<CameraRotation>()
      .Field("speed", &CameraRotation::speed)
      .Field("zoom", &CameraRotation::zoom)
      .Property<Vec3>(
          "v3", [](const CameraRotation& c) { return c.v3; },
          [](CameraRotation& c, const Vec3& v) { c.v3 = v; })
      .Property<Vec3>(
          "p3", [](const CameraRotation& c) { return c.p3; },
          [](CameraRotation& c, const Vec3& v) { c.p3 = v; });
}

Vec3 CameraRotation::clamp(Vec3 v) {
  for (float* a : {&v.x, &v.y}) {
    // Takes off one turn per call: 365 becomes 5, while exactly 360 stays.
    if (*a > 360) *a -= 360;
    if (*a < -360) *a += 360;
  }
  return v;
}

void CameraRotation::Start() {
  // Starts from the scene's own rotation, so the first LateUpdate does not snap the rig to zero.
  v3 = object().localEulerAngles();
}

void CameraRotation::LateUpdate() {
  const Input& in = input();
  const float dt = time().deltaTime;
  if (in.GetMouseButton(1) || in.GetMouseButton(2)) {
    // At speed 100, an axis value of 1 and a 0.02 s frame turn the rig by 2 degrees.
    v3.x -= in.GetAxis("Mouse Y") * speed * dt;
    v3.y += in.GetAxis("Mouse X") * speed * dt;
  }
  v3 = clamp(v3);
  object().SetLocalEulerAngles(v3);
  SceneObject* camera = engine().FindWithTag("MainCamera");
  if (camera && zoom) {
    // From -6 a wheel value of 0.1 moves to -5; 0.5 would give -1 and is held at -2.5.
    p3.z = std::clamp(p3.z + in.GetAxis("Mouse ScrollWheel") * cameraZoon, -8.5f, -2.5f);
    camera->SetLocalPosition(p3);
  }
}

}  // namespace yw
