#pragma once
// Sets the application's target frame rate to 60 frames per second when its
// scene starts.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class TestSceneScript : public Component {
 public:
  static constexpr const char* kTypeName = "TestSceneScript";
  static void Register(TypeRegistry& r);
  void Start() override;
};

}  // namespace yw
