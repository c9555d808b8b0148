#include "game/ambience/TransitionLight.h"

#include "game/StoredKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameTime.h"
#include "platform/core/SceneObject.h"

namespace yw {

void TransitionLight::Register(TypeRegistry& r) {
  r.Add<TransitionLight>();
}

void TransitionLight::OnShown() {
  engine().renderSettings().sunRig = &object();
  ApplyShadowsSetting();
}

void TransitionLight::Update() {
  constexpr float kDegreesPerSecond = 0.1f;
  const float angle = glm::radians(kDegreesPerSecond * time().deltaTime);
  object().SetLocalRotation(object().localRotation() * glm::angleAxis(angle, Vec3(1, 0, 0)));
  // The settings panel may switch shadows at any time; it only stores the key.
  ApplyShadowsSetting();
}

void TransitionLight::OnHidden() {
  RenderSettings& rs = engine().renderSettings();
  if (rs.sunRig == &object()) rs.sunRig = nullptr;
}

void TransitionLight::ApplyShadowsSetting() {
  engine().renderSettings().shadowQuality =
      stored::Get(engine().store(), keys::Shad) ? ShadowQuality::Disable : ShadowQuality::All;
}

}  // namespace yw
