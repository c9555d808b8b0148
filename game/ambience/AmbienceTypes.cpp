#include "game/ambience/AmbienceTypes.h"

#include "game/ambience/DisableTime.h"
#include "game/ambience/SetVarOrvelSky.h"
#include "game/ambience/TransitionLight.h"

namespace yw {

void RegisterAmbienceTypes(TypeRegistry& r) {
  SetVarOrvelSky::Register(r);
  TransitionLight::Register(r);
  DisableTime::Register(r);
}

}  // namespace yw
