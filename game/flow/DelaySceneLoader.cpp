/*
 * Every way of loading ends in Load(), which is called directly or by the LoadSceneCor routine
 * after its wait.
 */
#include "game/flow/DelaySceneLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace yw {

void DelaySceneLoader::Register(TypeRegistry& r) {
  r.Add<DelaySceneLoader>()
      .Field("delay", &DelaySceneLoader::delay)
      .Field("sceneName", &DelaySceneLoader::sceneName)
      .Op("Load", static_cast<void (DelaySceneLoader::*)()>(&DelaySceneLoader::Load))
      .Op("LoadDelay", static_cast<void (DelaySceneLoader::*)(float)>(&DelaySceneLoader::Load))
      .Validate([](const DelaySceneLoader& d) {
        return d.delay >= 0 ? std::string() : std::string("delay: must not be negative");
      });
}

void DelaySceneLoader::Start() {
  engine().StartRoutine(this, LoadSceneCor(delay));
}

void DelaySceneLoader::Load() {
  // An empty name is logged with the object's path and leaves the current scene running.
  if (sceneName.empty()) {
    Log::Write("DelaySceneLoader \"" + object().Path() + "\": no scene name to load");
    return;
  }
  engine().LoadScene(sceneName);
}

void DelaySceneLoader::Load(float d) {
  engine().StartRoutine(this, LoadSceneCor(d));
}

Routine DelaySceneLoader::LoadSceneCor(float d) {
  // A delay of 0 skips the wait, so the routine reaches Load() without suspending.
  if (d != 0) co_await WaitSeconds{d};
  Load();
}

}  // namespace yw
