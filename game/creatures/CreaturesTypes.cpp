/*
 * Passes the registry to each of the three creature component classes in turn, so they are added
 * by one call.
 */
#include "game/creatures/CreaturesTypes.h"

#include "game/creatures/AIWithCharacterController.h"
#include "game/creatures/AnimationSynchronizer.h"
#include "game/creatures/MonsterWanderAI.h"

namespace yw {

void RegisterCreaturesTypes(TypeRegistry& r) {
  MonsterWanderAI::Register(r);
  AIWithCharacterController::Register(r);
  AnimationSynchronizer::Register(r);
}

}  // namespace yw
