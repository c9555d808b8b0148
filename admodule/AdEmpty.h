#pragma once
// The ad facade: one component for the whole run, surviving scene changes,
// through which the game asks for ads and rewards.
//
// - Created: clears the store when its switch is set (a duplicate too), then
//   a later copy removes its whole object; the first registers as Instance,
//   survives scene changes and reads the host's "platformName".
// - Before its first frame it switches the diagnostic log off for the rest of
//   the run (--log keeps it on).
// - A rewarded video stops play (camera look off, then game-time scale 0)
//   until the host's reply, ReceiveRewardFromAndroid; a reply of exactly
//   "Reward" pays the pending reward. Every reply resumes play and runs the
//   end-of-video handlers. While AdTag is false (the host has not reported
//   ads) videos are simulated: the reply comes at once with the award name.
// - Its dialogs are children of its object at fixed paths:
//   "CustomCanvas/Panel/RewardDialog" (children "Text_Dialog", "Button_No",
//   "Button_Yes") and "CustomCanvas/Panel/LoopDialog" ("Button_No",
//   "Button_Yes"), wired to the registered facade the first time found.
#include <functional>
#include <string>
#include <vector>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Text;

// The phone maker's store the build runs in.
enum class platformName { VIVO = 0, MI = 1, OPPO = 2 };

class AdEmpty : public Component {
 public:
  static constexpr const char* kTypeName = "AdEmpty";
  static void Register(TypeRegistry& r);

  // The host has reported ads available (SetAdTagToTrue); may be preset.
  bool AdTag = false;
  // Clear the whole stored-settings store when the facade is created.
  bool clearStore = false;
  // Loading panels, each with an on-screen picture filled by the loaders.
  Handle<SceneObject> Loading1, Loading2;

  // The registered facade, or null.
  static AdEmpty* Instance();
  static platformName CurrentPlatform() { return platform_; }

  // --- Rewards ---------------------------------------------------------------
  void ADShowReward(const std::string& award);
  void ReceiveRewardFromAndroid(std::string rewardIndex);
  // Behind the reward dialog (or at once when `dialog` is empty, or on a
  // device without ads outside an editor run).
  void ShowRewardPanel(const std::string& dialog, std::function<void()> action);
  // Shows the dialog and requests the video at once, without stopping play.
  void ShowRewardPanel(std::string dialog);
  void Btn_Yes();
  void Btn_No();
  void ShowLoopDialog();
  void Btn_YesLoop();
  void Btn_NoLoop();
  // Handlers run after every rewarded video, whatever its outcome, in the
  // order added. The id removes the handler again.
  int AddRewardVideoEndHandler(std::function<void()> fn);
  void RemoveRewardVideoEndHandler(int id);
  bool rewardPending() const { return static_cast<bool>(onReward_); }
  // A rewarded video it asked for has stopped play and its reply has not come.
  bool holdsPlay() const { return holdsPlay_; }

  // --- Other requests ----------------------------------------------------------
  void ADShowChaPing();           // interstitial; a native ad on OPPO
  void ADShowNative(bool apply);  // native ad on MI, elsewhere only when applied
  void ADShowKaiPing();
  void ADShowBanner();
  void ADShowNative_IntervalTime();
  void ADShowNative_IntervalNumber();
  void ADShowQuit();
  void ADShowMoreExciting();
  void ADShowMobileType();
  void YinSiZhengCe();
  void CloseAD();
  void OpenAD();
  void SignoutOnlyAccount();
  void Btn_DisableShowBanner();
  void Btn_EnableShowBanner();
  void Btn_CloseNativeAd();
  void SetAdTagToTrue() { AdTag = true; }
  // Class-level twins: straight to the host, no store rule.
  static void ADShowKaiPing_Static(Engine& e);
  static void ADShowBanner_Static(Engine& e);
  static void ADShowNative_Static(Engine& e);
  static void ADShowNative_IntervalTime_Static(Engine& e);
  static void ADShowNative_IntervalNumber_Static(Engine& e);
  static void ADShowChaPing_Static(Engine& e);
  static void ADShowQuit_Static(Engine& e);
  static void ADShowMoreExciting_Static(Engine& e);
  static void ADShowMobileType_Static(Engine& e);
  static void YinSiZhengCe_Static(Engine& e);

  // --- Dialogs and loading panels ----------------------------------------------
  SceneObject* LoopDialog();
  SceneObject* RewardDialog();
  Text* DialogText();
  // Shows the panel for 4 s of real time.
  void Loading(SceneObject* LoadingPanle);
  // The same by field name, "Loading1" or "Loading2", for buttons and scripts.
  void LoadingByName(std::string panel);

  void OnCreated() override;
  void Start() override;
  void OnRemoved() override;

  // Sets the class-level store, for tests; the host sets it at creation.
  static void SetPlatformForTest(platformName p) { platform_ = p; }

 private:
  void StopPlay();
  void ResumePlay();
  SceneObject* LookUpDialog(Handle<SceneObject>& cache, const char* path, bool loop);

  std::function<void()> onReward_;
  std::vector<std::pair<int, std::function<void()>>> endHandlers_;
  int nextHandler_ = 1;
  Handle<SceneObject> loopDialog_, rewardDialog_;
  bool holdsPlay_ = false;

  static inline platformName platform_ = platformName::VIVO;
};

}  // namespace yw
