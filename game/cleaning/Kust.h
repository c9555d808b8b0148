#pragma once
// A bush. Its first child is the overgrown part (tag "grass"), whose box
// collider is a trigger reaching a little past the foliage, so that the
// player's ray finds it from where the player stands; the scenes give the
// part a solid sphere as well, which keeps the player out of the foliage and
// goes with it when it is trimmed. The hedge scissors trim it
// (OnDisableKust); it grows back after `TimeEnable` seconds scaled by the
// clock's rate, so faster while sleeping.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class BoxCollider;
class SetVarOrvelSky;

class Kust : public Component {
 public:
  static constexpr const char* kTypeName = "Kust";
  static void Register(TypeRegistry& r);

  Handle<BoxCollider> boxCollider;  // the overgrown part's collider; set at start
  float TimeEnable = 120;           // regrowth time in clock-scaled seconds
  Handle<SceneObject> Trav1;        // the overgrown part (child 0); set at start
  bool GoResp = false;              // trimmed and regrowing
  Handle<SetVarOrvelSky> setVarOrvelSky;

  // Trims the bush: the overgrown part is hidden and its collider switched off.
  void OnDisableKust();
  float regrowElapsed() const { return Tm; }

  void Start() override;
  void Update() override;

 private:
  float Tm = 0;
};

}  // namespace yw
