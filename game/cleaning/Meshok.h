#pragma once
// A loose garbage bag (tag "Meshok"). A new bag moves itself to the default
// collision layer 0.4 s after it is created, so that it does not catch the
// rake or the player in the moment it appears.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Meshok : public Component {
 public:
  static constexpr const char* kTypeName = "Meshok";
  static void Register(TypeRegistry& r);

  static constexpr float kLayerDelay = 0.4f;

  void InvokeLayer();
  void OnCreated() override;
};

}  // namespace yw
