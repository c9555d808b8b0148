#pragma once
// The loading screen into the yard: 0.3 s of game time after its scene
// starts it loads, in the background, the scene named by the stored
// "LevelName" ("GameScene" when none is stored), and its bar follows the
// load's progress every frame until the switch.
#include <memory>

#include "platform/core/Routine.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class FillImage;
class AsyncSceneLoad;

namespace Velmora {

class LoadGameScene : public Component {
 public:
  static constexpr const char* kTypeName = "Velmora::LoadGameScene";
  static void Register(TypeRegistry& r);

  Handle<FillImage> _loadingImage;

  const std::shared_ptr<AsyncSceneLoad>& load() const { return load_; }
  void Start() override;

 private:
  Routine Wait();
  Routine StartLoad();
  std::shared_ptr<AsyncSceneLoad> load_;
};

}  // namespace Velmora
}  // namespace yw
