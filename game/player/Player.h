#pragma once
// The player handle: one registered Player for the whole program, through
// which other code (the ad facade) switches the first-person camera look on
// and off. A second Player in a scene removes its object when created.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class MouseLook;

class Player : public Component {
 public:
  static constexpr const char* kTypeName = "Player";
  static void Register(TypeRegistry& r);

  // The registered handle. When none is alive (none yet, or its scene is
  // gone) a stand-in that belongs to no object is made and returned; its
  // EnableCameraLook does nothing. A scene's player replaces the stand-in.
  static Player& Instance();

  // Switches the camera-look component of the player object on or off.
  void EnableCameraLook(bool value);

  void OnCreated() override;
  void Start() override;
  void OnRemoved() override;

 private:
  Handle<MouseLook> cameraLook_;
};

}  // namespace yw
