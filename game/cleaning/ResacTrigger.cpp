/*
 * Filters trigger contacts by tag and component, clears the grass patch that passes, then charges
 * the player.
 */
#include "game/cleaning/ResacTrigger.h"

#include "game/cleaning/GR.h"
#include "game/player/SleepPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace yw {

namespace {
const Tag kCutGrass("GR");
}  // namespace

void ResacTrigger::Register(TypeRegistry& r) {
  r.Add<ResacTrigger>().Field("sleepPlayer", &ResacTrigger::sleepPlayer, Required);
}

void ResacTrigger::OnTriggerEnter(const TriggerContact& c) {
  if (!c.other || !c.other->CompareTag(kCutGrass)) return;
  GR* patch = c.other->GetComponent<GR>();
  if (!patch) {
    // A tagged object without the component is logged and earns nothing.
    Log::Write("ResacTrigger: \"" + c.other->Path() + "\" is tagged GR but has no GR component");
    return;
  }
  patch->OnDisableGR();
  // The patch is cleared even when no player is linked.
  if (auto* sp = sleepPlayer.get()) {
    sp->Sleep += 0.35f;
    sp->Score += 1;
  }
}

}  // namespace yw
