#include "platform/physics/FirstPersonController.h"

#include "platform/core/SceneObject.h"

namespace yw {

void CharacterBody::Register(TypeRegistry& r) {
  r.Add<CharacterBody>()
      .Field("center", &CharacterBody::center)
      .Field("radius", &CharacterBody::radius)
      .Field("height", &CharacterBody::height)
      .Field("stepOffset", &CharacterBody::stepOffset);
}

void FirstPersonController::Register(TypeRegistry& r) {
  r.Add<FirstPersonController>()
      .Field("walkSpeed", &FirstPersonController::walkSpeed)
      .Field("jumpForce", &FirstPersonController::jumpForce)
      .Field("gravity", &FirstPersonController::gravity)
      .Field("movementEnabled", &FirstPersonController::movementEnabled)
      .Field("camera", &FirstPersonController::camera);
}

void FirstPersonController::Teleport(const Vec3& p) { object().SetPosition(p); }

void MouseLook::Register(TypeRegistry& r) {
  r.Add<MouseLook>()
      .Field("lookSensitivity", &MouseLook::lookSensitivity)
      .Field("minPitch", &MouseLook::minPitch)
      .Field("maxPitch", &MouseLook::maxPitch)
      .Field("camera", &MouseLook::camera);
}

void MouseLook::SetView(float yaw, float pitch) {
  yaw_ = yaw;
  pitch_ = glm::clamp(pitch, minPitch, maxPitch);
  object().SetLocalEulerAngles(Vec3(0, yaw_, 0));
  if (auto* cam = camera.get()) cam->SetLocalEulerAngles(Vec3(pitch_, 0, 0));
}

}  // namespace yw
