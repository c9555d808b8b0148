/*
 * Chains two routines: Start launches Wait, which after its pause launches StartLoad to begin the
 * load and drive the bar.
 */
#include "game/flow/LoadGameScene.h"

#include "game/StoredKeys.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace yw::Velmora {

void LoadGameScene::Register(TypeRegistry& r) {
  r.Add<LoadGameScene>().Field("_loadingImage", &LoadGameScene::_loadingImage);
}

void LoadGameScene::Start() {
  engine().StartRoutine(this, Wait());
}

Routine LoadGameScene::Wait() {
  co_await WaitSeconds{0.3f};
  engine().StartRoutine(this, StartLoad());
}

Routine LoadGameScene::StartLoad() {
  // Kept in a member so that load() can hand the running load to others; it is null until this
  // line.
  load_ = engine().LoadSceneAsync(stored::Get(engine().store(), keys::LevelName));
  // Checked in the frame the load starts, then once a frame.
  while (!load_->isDone()) {
    if (auto* bar = _loadingImage.get()) bar->fillAmount = load_->progress();
    co_await NextFrame{};
  }
}

}  // namespace yw::Velmora
