#pragma once
// Content that an ad button unlocks: `content` is shown while the stored
// integer under `key` is 1 (the key of the ADButton that unlocks it) and
// hidden otherwise.
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AdUnlockedContent : public Component {
 public:
  static constexpr const char* kTypeName = "AdUnlockedContent";
  static void Register(TypeRegistry& r);

  std::string key;
  Handle<SceneObject> content;

  void Start() override { Update(); }
  void Update() override;
};

}  // namespace yw
