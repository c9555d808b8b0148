/*
 * Hands one registry to the Register function of each ambience component; a new component needs
 * both its include and its call here.
 */
#include "game/ambience/AmbienceTypes.h"

#include "game/ambience/AddVolimeLerp.h"
#include "game/ambience/DisableTime.h"
#include "game/ambience/SetVarOrvelSky.h"
#include "game/ambience/TransitionLight.h"
#include "game/ambience/selectAudio.h"
#include "game/ambience/vintageRadioCassete.h"

namespace yw {

void RegisterAmbienceTypes(TypeRegistry& r) {
  SetVarOrvelSky::Register(r);
  TransitionLight::Register(r);
  DisableTime::Register(r);
  vintageRadioCassete::Register(r);
  AddVolimeLerp::Register(r);
  selectAudio::Register(r);
}

}  // namespace yw
