#pragma once
// Which camera the demo scene is seen through. The demo starts behind the
// player's eyes (walking, the creatures come to the player); `key` hands the
// view to the orbit rig over the radio stage and back. The rule is by depth:
// the camera that is the view gets depth 1, the other 0, and only the view's
// AudioListener hears. While the rig is the view the player holds still and
// its mouse look is off, so the pointer is free for the rig and the buttons.
// The rig's camera keeps the "MainCamera" tag: the orbit rig places the
// tagged camera, and must never move the player's eyes.
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Camera;
class FirstPersonController;
class MouseLook;
class Text;

class DemoView : public Component {
 public:
  static constexpr const char* kTypeName = "DemoView";
  static void Register(TypeRegistry& r);

  Handle<Camera> walkCamera;   // the player's eyes
  Handle<Camera> orbitCamera;  // the orbit rig's camera
  Handle<FirstPersonController> walker;
  Handle<MouseLook> look;
  Handle<Text> hint;  // tells the player the keys of the current view
  std::string walkHint, orbitHint;
  std::string key = "C";
  bool orbiting = false;  // the rig is the view

  void Start() override;
  void Update() override;

 private:
  void Apply();
  bool applied_ = false;
  bool appliedOrbiting_ = false;
};

}  // namespace yw
