#pragma once
// Sets the game-time scale back to 1 when its scene starts: a scene entered
// from the pause panel arrives with game time stopped.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class My : public Component {
 public:
  static constexpr const char* kTypeName = "My";
  static void Register(TypeRegistry& r);
  void Start() override;
};

}  // namespace yw
