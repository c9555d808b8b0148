/*
 * Passes one registry to the static Register of nine types in turn; a new type has to be added to
 * this list, or this call leaves its fields and operations unregistered.
 */
#include "game/player/PlayerTypes.h"

#include "game/player/Batut.h"
#include "game/player/CheskerColor.h"
#include "game/player/ControllItems.h"
#include "game/player/GetVar.h"
#include "game/player/HudFeedback.h"
#include "game/player/Player.h"
#include "game/player/SleepPlayer.h"
#include "game/player/Training.h"

namespace yw {

void RegisterPlayerTypes(TypeRegistry& r) {
  SleepPlayer::Register(r);
  Training::Register(r);
  Player::Register(r);
  ControllItems::Register(r);
  GetVar::Register(r);
  HudFeedback::Register(r);
  CheskerColor::Register(r);
  CheskerRayColors::Register(r);
  Batut::Register(r);
}

}  // namespace yw
