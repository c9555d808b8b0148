#pragma once
// The chest manager: one per scene. Decides whether the reward chest may be
// shown now (at game start, once per installation, after a cool-down, only
// while the host enables ads), picks the portrait or the landscape layout by
// the screen orientation, and carries the reward registration.
//
// The host may send it "SetEnableAD" (text "true" in any letter case enables)
// and "HideChestPanel" (a delay in seconds as decimal text).
#include <functional>
#include <string>
#include <vector>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class ADButton;

namespace Dravik::AdModule {

class ChestPanel;

class AdModuleManager : public Component {
 public:
  static constexpr const char* kTypeName = "AdModuleManager";
  static void Register(TypeRegistry& r);

  // The longest hide delay a host message can ask for; longer ones wait this long.
  static constexpr float kMaxHideDelay = 60;

  bool showChestOnGameStart = false;              // offer the panel 3 s after start
  bool showChestOnlyOnce = false;                 // at most once per installation
  bool showChestHaveCD = false;                   // a cool-down follows every showing
  float showChestCD = 300;                        // seconds of game time
  bool activeByEnableAD = false;                  // only while EnableAD is true
  bool EnableAD = true;                           // whether the host enables ads
  Handle<ChestPanel> chestPanel_H, chestPanel_V;  // landscape, portrait
  Handle<ChestPanel> currentChestPanel;           // the layout chosen last
  bool debugAdTag = false;                        // editor run: stands in for the facade's AdTag
  int debugScreenOrientation = 0;  // editor run: stands in for the device's orientation
  float chestCDTimer = 0;          // cool-down left

  // The registered manager; when none is, a bare one with the defaults and no
  // panels, whose operations do nothing.
  static AdModuleManager& Instance();
  // 1 portrait, 3 landscape, ... (debugScreenOrientation in an editor run).
  int ScreenOrientation() const;

  void ShowChestPanel();
  // Checks the guard now and, when it passes, shows after `delayTime` seconds
  // of game time without checking again.
  void ShowChestPanel(float delayTime);
  void HideChestPanel(std::string para);
  void SetEnableAD(std::string value);
  void AddChestPanelReward(std::function<void()> action, const std::string& rewardText);
  // A reward that unlocks the first shown ad button of the list.
  void AddChestPanelReward(const std::vector<ADButton*>& ADButtons, const std::string& rewardText);

  void OnCreated() override;
  void Start() override;
  void FixedUpdate() override;
  void OnRemoved() override;

 private:
  bool bare() const;
  bool GuardPasses() const;
  ChestPanel* ChooseLayout();
  void Show();
};

}  // namespace Dravik::AdModule
}  // namespace yw
