#pragma once
// Loads `sceneName` at scene start after `delay` seconds of game time (in the
// same frame when the delay is exactly 0), or when asked: Load() at once,
// Load(delay) after a wait (registered as "LoadDelay"). Several waits may run
// at once; the first to end loads the scene and the others end with it.
#include <string>

#include "platform/core/Routine.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class DelaySceneLoader : public Component {
 public:
  static constexpr const char* kTypeName = "DelaySceneLoader";
  static void Register(TypeRegistry& r);

  float delay = 0;

  void Load();
  void Load(float delay);
  const std::string& GetSceneName() const { return sceneName; }

  void Start() override;

 private:
  Routine LoadSceneCor(float delay);
  std::string sceneName;
};

}  // namespace yw
