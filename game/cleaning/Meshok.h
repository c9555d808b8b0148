#pragma once
// A loose garbage bag (tag "Meshok"). A new bag moves itself to the default
// collision layer 0.4 s after it is created, so that the player's ray does
// not pick it up in the moment it appears (bag templates start on a layer the
// ray ignores).
//
// A bag is created where the rake's spawn point or the carried bag was; it
// comes to rest upright on the first solid surface below that point, so a
// bag dropped from the hands lies on the ground instead of hanging in the air.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Meshok : public Component {
 public:
  static constexpr const char* kTypeName = "Meshok";
  static void Register(TypeRegistry& r);

  static constexpr float kLayerDelay = 0.4f;
  static constexpr float kSettleDistance = 20;  // how far below a bag looks for ground

  void InvokeLayer();
  void OnCreated() override;

 private:
  void SettleOnGround();
};

}  // namespace yw
