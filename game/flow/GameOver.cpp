#include "game/flow/GameOver.h"

#include "game/flow/AdFacade.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace yw {

void GameOver::Register(TypeRegistry& r) {
  r.Add<GameOver>();
}

void GameOver::OnShown() {
  Log::Write("游戏结束");
  if (!ad::ShowInterstitial(engine()))
    Log::Write("GameOver: no ad facade; no interstitial asked for");
}

}  // namespace yw
