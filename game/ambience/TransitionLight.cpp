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
  // Read as a number, not a flag: the settings only know 1 (off) and 0 (on),
  // and any other stored value leaves the renderer's setting as it is.
  const int32_t shad = stored::Get(engine().store(), keys::IntKey{keys::Shad.name, 0});
  if (shad == 1) engine().renderSettings().shadowQuality = ShadowQuality::Disable;
  if (shad == 0) engine().renderSettings().shadowQuality = ShadowQuality::All;
}

}  // namespace yw
