#pragma once
// One layout of the reward chest: a chest, a progress bar and an open button.
// Each tap fills the bar a little; a pause of more than 0.3 s lets it sink
// slowly; at a quarter full, with ads, a rewarded video is asked for once per
// showing, and the end of that video (watched or not) fills the bar; full, the
// chest opens, pays the registered reward and, 0.5 s later, shows the tip
// panel with the reward text. Runs in physics steps, so it stands still while
// play is stopped.
#include <functional>
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AnimationPlayer;
class Button;
class FillImage;

namespace Dravik::AdModule {

class ChestPanel : public Component {
 public:
  static constexpr const char* kTypeName = "ChestPanel";
  static void Register(TypeRegistry& r);

  Handle<AnimationPlayer> chestAnim;  // its speed follows the bar
  Handle<Button> openChestButton;     // each tap adds to the bar
  Handle<Button> okButton;            // closes the tip panel and the panel
  Handle<FillImage> progressBar;
  Handle<SceneObject> TipRewardPanel;  // with a child "RewardText" carrying a Text

  float fillAmountTarget = 0;
  float hitTimer = 0;  // seconds since the last tap
  bool chestIsOpen = false;
  bool rewardVideoPlayed = false;
  bool adTag = false;  // ads available, taken when the panel is shown
  std::function<void()> videoRewardAction;
  std::string rewardString;

  void OpenChest();
  void ClosePanel();
  void SetFillAmountTarget() { fillAmountTarget = 1; }
  float fill() const { return fill_; }

  void OnShown() override;
  void FixedUpdate() override;
  void OnRemoved() override;

 private:
  void ShowTip();
  void DropEndHandler();
  float fill_ = 0;
  // The end-of-video handler registered with the facade (id 0: none).
  Handle<Component> handlerFacade_;
  int endHandler_ = 0;
};

}  // namespace Dravik::AdModule
}  // namespace yw
