#include "game/ambience/TransitionLight.h"

#include "platform/core/GameTime.h"
#include "platform/core/SceneObject.h"

namespace yw {

void TransitionLight::Register(TypeRegistry& r) {
  r.Add<TransitionLight>();
}

void TransitionLight::Update() {
  constexpr float kDegreesPerSecond = 0.1f;
  const float angle = glm::radians(kDegreesPerSecond * time().deltaTime);
  object().SetLocalRotation(object().localRotation() * glm::angleAxis(angle, Vec3(1, 0, 0)));
}

}  // namespace yw
