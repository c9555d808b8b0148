/*
 * Keeps cameras, listeners, player controls and hint text in step with the single flag orbiting.
 * Update flips the flag on a key press, and Apply pushes it to the other objects whenever it
 * differs from the value last applied.
 */
#include "game/flow/DemoView.h"

#include "platform/audio/AudioListener.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/render/Shape.h"
#include "platform/ui/Text.h"

namespace yw {

void DemoView::Register(TypeRegistry& r) {
  r.Add<DemoView>()
      .Field("walkCamera", &DemoView::walkCamera, Required)
      .Field("orbitCamera", &DemoView::orbitCamera, Required)
      .Field("walker", &DemoView::walker)
      .Field("look", &DemoView::look)
      .Field("hint", &DemoView::hint)
      .Field("walkHint", &DemoView::walkHint)
      .Field("orbitHint", &DemoView::orbitHint)
      .Field("key", &DemoView::key)
      .Field("orbiting", &DemoView::orbiting)
      .Validate([](const DemoView& v) {
        return v.key.empty() ? std::string("key: names no key") : std::string();
      });
}

void DemoView::Start() {
  // Applied at once, so that the scene's own camera depths and enabled flags give way to the flag.
  Apply();
}

void DemoView::Update() {
  if (input().GetKeyDown(key)) orbiting = !orbiting;
  // Also picks up a change made from outside (a script's set).
  if (!applied_ || orbiting != appliedOrbiting_) Apply();
}

void DemoView::Apply() {
  applied_ = true;
  // Remembering the applied value keeps Update from calling Apply again until the flag changes.
  appliedOrbiting_ = orbiting;
  Camera* shown = orbiting ? orbitCamera.get() : walkCamera.get();
  for (Camera* cam : {walkCamera.get(), orbitCamera.get()}) {
    if (!cam) continue;
    // The listener follows the same test as the depth, so the view and the hearing switch
    // together.
    cam->depth = cam == shown ? 1 : 0;
    if (auto* ear = cam->object().GetComponent<AudioListener>()) ear->SetEnabled(cam == shown);
  }
  // Unset handles are skipped, so a scene without a walker, look or hint still switches cameras.
  if (auto* w = walker.get()) w->movementEnabled = !orbiting;
  if (auto* l = look.get()) l->SetEnabled(!orbiting);
  if (auto* t = hint.get()) t->text = orbiting ? orbitHint : walkHint;
}

}  // namespace yw
