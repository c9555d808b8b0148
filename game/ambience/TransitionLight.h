#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

// The sun and moon rig. The object it sits on turns 0.1 degrees per second of
// game time about its own x axis. While shown it names that object as the
// one carrying the sun (engine.renderSettings().sunRig) and keeps the
// renderer's shadows switch in step with the player's stored setting.
class TransitionLight : public Component {
 public:
  static constexpr const char* kTypeName = "TransitionLight";
  static void Register(TypeRegistry& r);
  void OnShown() override;
  void Update() override;
  void OnHidden() override;

 private:
  void ApplyShadowsSetting();
};

}  // namespace yw
