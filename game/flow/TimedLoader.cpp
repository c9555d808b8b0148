/*
 * Runs the loading bar as a routine that Start launches and that ends by loading the subclass's
 * target().
 */
#include "game/flow/TimedLoader.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace yw {

template <class T>
void TimedLoader::RegisterLoader(TypeRegistry& r) {
  // The cast is needed because the address of an inherited member has the base class's type, not
  // T's.
  r.Add<T>()
      .Field("_loadingImage", static_cast<Handle<FillImage> T::*>(&TimedLoader::_loadingImage))
      .template Property<float>(
          "progress", [](const T& t) { return t.progress_; },
          [](T& t, const float& v) { t.progress_ = v; });
}

void LoadGame::Register(TypeRegistry& r) {
  RegisterLoader<LoadGame>(r);
}
void LoadManager::Register(TypeRegistry& r) {
  RegisterLoader<LoadManager>(r);
}
void LoadMenu::Register(TypeRegistry& r) {
  RegisterLoader<LoadMenu>(r);
}

void TimedLoader::Start() {
  engine().StartRoutine(this, Fill());
}

Routine TimedLoader::Fill() {
  progress_ = 0;
  for (;;) {
    const float step = engine().random().Range(0.01f, 0.1f);
    progress_ += step;
    if (auto* bar = _loadingImage.get()) bar->fillAmount = progress_;
    co_await WaitSeconds{step};
    // Tested after the wait, so the full bar stays up for its last step; from 0.98 a step of 0.05
    // ends at 1.03.
    if (progress_ >= 1) break;
  }
  load_ = engine().LoadSceneAsync(target());
}

}  // namespace yw
