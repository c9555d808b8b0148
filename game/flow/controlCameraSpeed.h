#pragma once
// Sets the playback speed of the clip "camera" on its own object's animation
// player, before the first frame and again every frame (a change shows in the
// next frame).
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class controlCameraSpeed : public Component {
 public:
  static constexpr const char* kTypeName = "controlCameraSpeed";
  static void Register(TypeRegistry& r);

  float animationSpeed = 0.5f;  // the designers keep it within 0.2..1

  void Start() override;
  void Update() override;

 private:
  void Apply();
};

}  // namespace yw
