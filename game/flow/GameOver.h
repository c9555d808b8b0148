#pragma once
// Each time its object is shown: logs "游戏结束" and asks the ad facade for an
// interstitial. Without a facade it stops after the log line.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class GameOver : public Component {
 public:
  static constexpr const char* kTypeName = "GameOver";
  static void Register(TypeRegistry& r);
  void OnShown() override;
};

}  // namespace yw
