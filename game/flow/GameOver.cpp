/*
 * Reaches the facade through its static instance, looked up anew at each showing, so no pointer is
 * kept between them.
 */
#include "game/flow/GameOver.h"

#include "admodule/AdEmpty.h"
#include "platform/core/Log.h"

namespace yw {

void GameOver::Register(TypeRegistry& r) {
  r.Add<GameOver>();
}

void GameOver::OnShown() {
  Log::Write("游戏结束");
  if (AdEmpty* ad = AdEmpty::Instance())
    ad->ADShowChaPing();
  else
    Log::Write("GameOver: no ad facade; no interstitial asked for");
}

}  // namespace yw
