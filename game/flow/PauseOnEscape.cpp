/*
 * Turns a press of Escape into OnPauseGame(1) or OnPauseGame(0), reading the panel's visibility
 * instead of keeping a pause flag that the panel's own buttons could put out of step.
 */
#include "game/flow/PauseOnEscape.h"

#include "admodule/AdEmpty.h"
#include "game/flow/Pause.h"
#include "platform/core/Input.h"
#include "platform/core/SceneObject.h"

namespace yw {

void PauseOnEscape::Register(TypeRegistry& r) {
  r.Add<PauseOnEscape>().Field("pause", &PauseOnEscape::pause, Required);
}

void PauseOnEscape::Update() {
  Pause* p = pause.get();
  if (!p || !input().GetKeyDown("Escape")) return;
  if (const AdEmpty* ad = AdEmpty::Instance(); ad && ad->holdsPlay()) return;
  p->OnPauseGame(IsShown(p->PauseGame) ? 1 : 0);
}

}  // namespace yw
