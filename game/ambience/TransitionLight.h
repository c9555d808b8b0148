#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

// The object it sits on turns 0.1 degrees per second of game time about its
// own x axis (the sun and moon rig).
class TransitionLight : public Component {
 public:
  static constexpr const char* kTypeName = "TransitionLight";
  static void Register(TypeRegistry& r);
  void Update() override;
};

}  // namespace yw
