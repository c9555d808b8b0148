#pragma once
// A button unlocked by a rewarded video. Its click asks the ad facade for a
// video behind the dialog "观看视频解锁"; once paid, 1 is stored under its key
// and the button hides itself from then on (every frame it hides while the
// stored integer under its key is 1).
//
// Where the key comes from (adKeyType): Guid 0, a new random identifier each
// time the button is created (the unlock lasts until the scene loads again);
// ParentName 1, the name of the button's parent (buttons under parents of one
// name share one unlock); Input 2, set in the scene and never empty.
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

enum class AdKeyType { Guid = 0, ParentName = 1, Input = 2 };

class ADButton : public Component {
 public:
  static constexpr const char* kTypeName = "ADButton";
  static void Register(TypeRegistry& r);

  std::string key;
  int adKeyType = static_cast<int>(AdKeyType::Guid);

  void UnlockRewardAD();

  void OnCreated() override;
  void Update() override;
};

// A button that opens a web address in the system's browser.
class OpenURL : public Component {
 public:
  static constexpr const char* kTypeName = "OpenURL";
  static void Register(TypeRegistry& r);

  void OnOpenURL(std::string url);
};

}  // namespace yw
