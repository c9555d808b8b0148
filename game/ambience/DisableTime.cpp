/*
 * Adds up frame time and hides the object at the limit.
 */
#include "game/ambience/DisableTime.h"

#include "platform/core/GameTime.h"
#include "platform/core/SceneObject.h"

namespace yw {

void DisableTime::Register(TypeRegistry& r) {
  r.Add<DisableTime>()
      .Field("TimeDisable", &DisableTime::TimeDisable)
      .Property<float>(
          "tm", [](const DisableTime& d) { return d.tm; },
          [](DisableTime& d, const float& v) { d.tm = v; });
}

void DisableTime::Update() {
  tm += time().deltaTime;
  if (tm >= TimeDisable) {
    // Cleared before hiding, so the next showing gets its full time.
    tm = 0;
    object().SetShown(false);
  }
}

}  // namespace yw
