/*
 * Passes the game's ad requests to AdvertisingSystem and carries a rewarded video from request to
 * payment. ShowRewardPanel keeps the caller's action in onReward_; the dialog's yes button, or
 * ShowRewardPanel itself when no dialog is needed, stops play and calls ADShowReward. The reply
 * comes in through ReceiveRewardFromAndroid, which pays the action, resumes play and runs the end
 * handlers. onReward_ has to be set before ADShowReward, because a simulated video replies inside
 * that call. The dialog buttons and outside callers reach the facade through gInstance.
 */
#include "admodule/AdEmpty.h"

#include "admodule/AdRun.h"
#include "admodule/AdvertisingSystem.h"
#include "game/player/Player.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/HostBridge.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace yw {

namespace {
Handle<AdEmpty> gInstance;

constexpr const char* kRewardDialogPath = "CustomCanvas/Panel/RewardDialog";
constexpr const char* kLoopDialogPath = "CustomCanvas/Panel/LoopDialog";
constexpr float kLoadingSeconds = 4;
}  // namespace

void AdEmpty::Register(TypeRegistry& r) {
  // ShowRewardPanel is overloaded, so the cast picks the form that takes just a text. The setter
  // of rewardPending ignores its value, which makes the property read-only.
  r.Add<AdEmpty>()
      .Field("AdTag", &AdEmpty::AdTag)
      .Field("clearStore", &AdEmpty::clearStore)
      .Field("Loading1", &AdEmpty::Loading1)
      .Field("Loading2", &AdEmpty::Loading2)
      .Property<int>(
          "CurrentPlatform", [](const AdEmpty&) { return static_cast<int>(platform_); },
          [](AdEmpty&, const int& v) {
            // Other numbers are dropped and the current store stays: writing 3 changes nothing.
            // The value belongs to the class, not to one facade.
            if (v >= 0 && v <= 2) platform_ = static_cast<platformName>(v);
          })
      .Property<bool>(
          "rewardPending", [](const AdEmpty& a) { return a.rewardPending(); },
          [](AdEmpty&, const bool&) {})
      .Op("ADShowReward", &AdEmpty::ADShowReward)
      .Op("ReceiveRewardFromAndroid", &AdEmpty::ReceiveRewardFromAndroid)
      .Op("ShowRewardPanel", static_cast<void (AdEmpty::*)(std::string)>(&AdEmpty::ShowRewardPanel))
      .Op("Btn_Yes", &AdEmpty::Btn_Yes)
      .Op("Btn_No", &AdEmpty::Btn_No)
      .Op("ShowLoopDialog", &AdEmpty::ShowLoopDialog)
      .Op("Btn_YesLoop", &AdEmpty::Btn_YesLoop)
      .Op("Btn_NoLoop", &AdEmpty::Btn_NoLoop)
      .Op("ADShowChaPing", &AdEmpty::ADShowChaPing)
      .Op("ADShowNative", &AdEmpty::ADShowNative)
      .Op("ADShowKaiPing", &AdEmpty::ADShowKaiPing)
      .Op("ADShowBanner", &AdEmpty::ADShowBanner)
      .Op("ADShowNative_IntervalTime", &AdEmpty::ADShowNative_IntervalTime)
      .Op("ADShowNative_IntervalNumber", &AdEmpty::ADShowNative_IntervalNumber)
      .Op("ADShowQuit", &AdEmpty::ADShowQuit)
      .Op("ADShowMoreExciting", &AdEmpty::ADShowMoreExciting)
      .Op("ADShowMobileType", &AdEmpty::ADShowMobileType)
      .Op("YinSiZhengCe", &AdEmpty::YinSiZhengCe)
      .Op("CloseAD", &AdEmpty::CloseAD)
      .Op("OpenAD", &AdEmpty::OpenAD)
      .Op("SignoutOnlyAccount", &AdEmpty::SignoutOnlyAccount)
      .Op("Btn_DisableShowBanner", &AdEmpty::Btn_DisableShowBanner)
      .Op("Btn_EnableShowBanner", &AdEmpty::Btn_EnableShowBanner)
      .Op("Btn_CloseNativeAd", &AdEmpty::Btn_CloseNativeAd)
      .Op("SetAdTagToTrue", &AdEmpty::SetAdTagToTrue)
      .Op("Loading", &AdEmpty::LoadingByName);
}

AdEmpty* AdEmpty::Instance() {
  return gInstance.get();
}

// --- Lifecycle ------------------------------------------------------------------

void AdEmpty::OnCreated() {
  Log::Write("提醒：暂停游戏前先关闭相机视角控制，否则视角会失效");
  Log::Write("awake()...");
  // Before the duplicate check: a duplicate with the switch set clears too.
  if (clearStore) {
    if (SettingsStore* s = engine().store()) s->DeleteAll();
  }
  if (AdEmpty* other = gInstance.get(); other && other != this) {
    Log::Write("销毁自身");
    // The duplicate leaves before it touches gInstance or platform_, so the first facade stays
    // registered with the store it read.
    engine().Destroy(&object());
    return;
  }
  Log::Write("赋值自身instance");
  gInstance = Handle<AdEmpty>(this);
  engine().DontDestroyOnLoad(&object());
  std::string name;
  // Without a host, or with a name other than these three, platform_ keeps its value, which is
  // VIVO unless something has set it before.
  if (Host* h = EngineHost(engine()); h && h->ReadStaticText("platformName", name)) {
    if (name == "MI")
      platform_ = platformName::MI;
    else if (name == "VIVO")
      platform_ = platformName::VIVO;
    else if (name == "OPPO")
      platform_ = platformName::OPPO;
  }
}

void AdEmpty::Start() {
  // The game's own diagnostic lines stop here for the rest of the run; the
  // engine's errors still reach standard error, and --log keeps them all.
  Log::SetEnabled(false);
}

void AdEmpty::OnRemoved() {
  // A duplicate is removed too; the comparison keeps it from unregistering the facade that is in
  // use.
  if (gInstance.get() == this) gInstance.reset();
}

// --- Play -----------------------------------------------------------------------

// The camera look goes off before the scale reaches 0: run at scale 0 it turns
// the view into a direction that is not a number.
void AdEmpty::StopPlay() {
  Player::Instance().EnableCameraLook(false);
  engine().SetTimeScale(0);
  holdsPlay_ = true;
}

void AdEmpty::ResumePlay() {
  holdsPlay_ = false;
  // The reverse of StopPlay: time runs again before the camera look comes back, so the look does
  // not run at scale 0. The scale becomes 1 whatever it was before the stop.
  engine().SetTimeScale(1);
  Player::Instance().EnableCameraLook(true);
}

// --- Rewards --------------------------------------------------------------------

void AdEmpty::ADShowReward(const std::string& award) {
  if (AdTag) {
    // With ads reported, this call just sends the request; payment waits until the host calls
    // ReceiveRewardFromAndroid.
    AdvertisingSystem::ADShowReward(engine(), award);
    return;
  }
  Log::Write("ADShowReward:" + award);
  // The simulated reply runs to its end before ADShowReward returns: the reward is paid, play
  // resumes and the handlers run. The award name serves as the reply, so "Reward" pays and another
  // name does not.
  ReceiveRewardFromAndroid(award);
}

void AdEmpty::ReceiveRewardFromAndroid(std::string rewardIndex) {
  // The match is exact. After any other reply the action stays in onReward_ and rewardPending()
  // remains true, while play resumes all the same.
  if (rewardIndex == "Reward" && onReward_) {
    // Taken out before it runs: a reward that asks for another video keeps
    // the new request pending.
    auto pay = std::move(onReward_);
    // A moved-from std::function has an unspecified state, so it is emptied by hand;
    // rewardPending() is then false while pay() runs.
    onReward_ = nullptr;
    pay();
  }
  ResumePlay();
  Log::Write("激励视频播放结束回调");
  // From a copy: handlers may add or remove handlers.
  const auto handlers = endHandlers_;
  for (const auto& [id, fn] : handlers) {
    // The live list is asked again before each call, so a handler removed during this round no
    // longer runs. With handlers 1, 2 and 3, if 1 removes 2, then 1 and 3 run. One added now waits
    // for the next reply.
    const bool still = std::any_of(endHandlers_.begin(), endHandlers_.end(),
                                   [id = id](const auto& h) { return h.first == id; });
    if (still && fn) fn();
  }
}

void AdEmpty::ShowRewardPanel(const std::string& dialog, std::function<void()> action) {
  if (dialog.empty() || (!AdTag && !IsEditorRun(engine()))) {
    StopPlay();
    // Stored before the request, since without ads ADShowReward pays it on the spot.
    onReward_ = std::move(action);
    ADShowReward("Reward");
    return;
  }
  Text* text = DialogText();
  // Without the dialog's text nothing is shown and the action is dropped; a reward already pending
  // stays as it was.
  if (!text) return;
  text->text = dialog;
  SetShown(Handle<SceneObject>(RewardDialog()), true);
  // One reward can be pending at a time: this replaces an earlier one and waits for Btn_Yes to
  // request the video.
  onReward_ = std::move(action);
}

void AdEmpty::ShowRewardPanel(std::string dialog) {
  // An action that does nothing, but is not null: the reply finds something to pay, and a reward
  // left from an earlier request is not paid for this video.
  onReward_ = [] {};
  Text* text = DialogText();
  if (!text) return;
  text->text = dialog;
  SetShown(Handle<SceneObject>(RewardDialog()), true);
  ADShowReward("Reward");
}

void AdEmpty::Btn_Yes() {
  StopPlay();
  SceneObject* d = RewardDialog();
  if (!d) return;
  // Hidden before the request, because a simulated video pays inside ADShowReward and the reward
  // may open this same dialog again.
  d->SetShown(false);
  ADShowReward("Reward");
}

void AdEmpty::Btn_No() {
  if (SceneObject* d = RewardDialog()) d->SetShown(false);
}

void AdEmpty::ShowLoopDialog() {
  // The first scene, index 0, gets neither the dialog nor its native ad.
  if (engine().SceneIndex(engine().activeScene()) == 0) return;
  // Passing true overrides the store rule, so the native ad is requested on VIVO and OPPO as well
  // as on MI.
  ADShowNative(true);
  if (SceneObject* d = LoopDialog()) d->SetShown(true);
}

void AdEmpty::Btn_YesLoop() {
  StopPlay();
  SceneObject* d = LoopDialog();
  if (!d) return;
  d->SetShown(false);
  // The loop video has no reward of its own; the empty action also displaces one still pending
  // from elsewhere.
  onReward_ = [] {};
  ADShowReward("Reward");
}

void AdEmpty::Btn_NoLoop() {
  SceneObject* d = LoopDialog();
  if (!d) return;
  d->SetShown(false);
  // Declining leads to an interstitial, or to a native ad on OPPO.
  ADShowChaPing();
}

int AdEmpty::AddRewardVideoEndHandler(std::function<void()> fn) {
  // Ids count up from 1 and are not handed out again after a removal, so an id names the same
  // handler throughout a round of calls.
  const int id = nextHandler_++;
  endHandlers_.emplace_back(id, std::move(fn));
  return id;
}

void AdEmpty::RemoveRewardVideoEndHandler(int id) {
  // An unknown id removes nothing. A handler may call this while the handlers run, since that loop
  // walks a copy.
  std::erase_if(endHandlers_, [id](const auto& h) { return h.first == id; });
}

// --- Store rules and forwarders ---------------------------------------------------

void AdEmpty::ADShowChaPing() {
  if (platform_ == platformName::OPPO) {
    // Goes straight to AdvertisingSystem, because the member ADShowNative(false) would refuse on
    // OPPO.
    AdvertisingSystem::ADShowNative(engine());
    Log::Write("OPPO平台插屏自动转化为原生");
  } else {
    AdvertisingSystem::ADShowChaPing(engine());
  }
}

void AdEmpty::ADShowNative(bool apply) {
  // With apply false, VIVO and OPPO just log a line; with apply true, every store gets the ad.
  if (platform_ == platformName::MI || apply)
    AdvertisingSystem::ADShowNative(engine());
  else
    Log::Write("非小米平台，原生已禁用");
}

void AdEmpty::ADShowKaiPing() {
  AdvertisingSystem::ADShowKaiPing(engine());
}
void AdEmpty::ADShowBanner() {
  AdvertisingSystem::ADShowBanner(engine());
}
void AdEmpty::ADShowNative_IntervalTime() {
  AdvertisingSystem::ADShowNative_IntervalTime(engine());
}
void AdEmpty::ADShowNative_IntervalNumber() {
  AdvertisingSystem::ADShowNative_IntervalNumber(engine());
}
void AdEmpty::ADShowQuit() {
  AdvertisingSystem::ADShowQuit(engine());
}
void AdEmpty::ADShowMoreExciting() {
  AdvertisingSystem::ADShowMoreExciting(engine());
}
void AdEmpty::ADShowMobileType() {
  AdvertisingSystem::ADShowMobileType(engine());
}
void AdEmpty::YinSiZhengCe() {
  AdvertisingSystem::YinSiZhengCe(engine());
}
void AdEmpty::CloseAD() {
  Log::Write("关闭广告");
  AdvertisingSystem::CloseAD(engine());
}
void AdEmpty::OpenAD() {
  Log::Write("打开广告");
  AdvertisingSystem::OpenAD(engine());
}
void AdEmpty::SignoutOnlyAccount() {
  AdvertisingSystem::CallHost(engine(), "SignOutOnlyAccount");
}
void AdEmpty::Btn_DisableShowBanner() {
  Log::Write("DisableShowBanner");
  AdvertisingSystem::CallHost(engine(), "DisableShowBanner");
}
void AdEmpty::Btn_EnableShowBanner() {
  Log::Write("EnableShowBanner");
  AdvertisingSystem::CallHost(engine(), "EnableShowBanner");
}
void AdEmpty::Btn_CloseNativeAd() {
  Log::Write("CloseNativeAd");
  AdvertisingSystem::CallHost(engine(), "DestroyNativeAd");
}

void AdEmpty::ADShowKaiPing_Static(Engine& e) {
  AdvertisingSystem::ADShowKaiPing(e);
}
void AdEmpty::ADShowBanner_Static(Engine& e) {
  AdvertisingSystem::ADShowBanner(e);
}
void AdEmpty::ADShowNative_Static(Engine& e) {
  AdvertisingSystem::ADShowNative(e);
}
void AdEmpty::ADShowNative_IntervalTime_Static(Engine& e) {
  AdvertisingSystem::ADShowNative_IntervalTime(e);
}
void AdEmpty::ADShowNative_IntervalNumber_Static(Engine& e) {
  AdvertisingSystem::ADShowNative_IntervalNumber(e);
}
void AdEmpty::ADShowChaPing_Static(Engine& e) {
  // Requests an interstitial on OPPO too, where the member ADShowChaPing turns it into a native
  // ad.
  AdvertisingSystem::ADShowChaPing(e);
}
void AdEmpty::ADShowQuit_Static(Engine& e) {
  AdvertisingSystem::ADShowQuit(e);
}
void AdEmpty::ADShowMoreExciting_Static(Engine& e) {
  AdvertisingSystem::ADShowMoreExciting(e);
}
void AdEmpty::ADShowMobileType_Static(Engine& e) {
  AdvertisingSystem::ADShowMobileType(e);
}
void AdEmpty::YinSiZhengCe_Static(Engine& e) {
  AdvertisingSystem::YinSiZhengCe(e);
}

// --- Dialogs and loading panels ------------------------------------------------------

SceneObject* AdEmpty::LookUpDialog(Handle<SceneObject>& cache, const char* path, bool loop) {
  // While the cached dialog exists, the search and the wiring below are skipped; wiring again
  // would add a second listener to each button. Once it is gone, the next call finds and wires its
  // successor.
  if (SceneObject* d = cache.get()) return d;
  AdEmpty* facade = Instance();
  SceneObject* d = facade ? facade->object().FindChild(path) : nullptr;
  if (!d) return nullptr;
  cache = Handle<SceneObject>(d);
  // Wired once, when first found, always to the registered facade.
  auto wire = [d](const char* child, void (AdEmpty::*fn)()) {
    SceneObject* b = d->FindChild(child);
    Button* button = b ? b->GetComponent<Button>() : nullptr;
    // A missing button is passed over, and the dialog is still returned and usable.
    if (!button) return;
    // The listener keeps just the method and looks the facade up at the click, so a click with no
    // facade registered does nothing.
    button->AddListener([fn] {
      if (AdEmpty* f = Instance()) (f->*fn)();
    });
  };
  wire("Button_No", loop ? &AdEmpty::Btn_NoLoop : &AdEmpty::Btn_No);
  wire("Button_Yes", loop ? &AdEmpty::Btn_YesLoop : &AdEmpty::Btn_Yes);
  return d;
}

SceneObject* AdEmpty::LoopDialog() {
  return LookUpDialog(loopDialog_, kLoopDialogPath, true);
}

SceneObject* AdEmpty::RewardDialog() {
  return LookUpDialog(rewardDialog_, kRewardDialogPath, false);
}

Text* AdEmpty::DialogText() {
  SceneObject* d = RewardDialog();
  SceneObject* t = d ? d->FindChild("Text_Dialog") : nullptr;
  return t ? t->GetComponent<Text>() : nullptr;
}

void AdEmpty::Loading(SceneObject* LoadingPanle) {
  if (!LoadingPanle) return;
  LoadingPanle->SetShown(true);
  // The handle lets the panel disappear during the wait. As the wait counts real time, it also
  // ends while a rewarded video holds the time scale at 0.
  Handle<SceneObject> panel(LoadingPanle);
  engine().scheduler().Invoke(
      this, "Loading", kLoadingSeconds, [panel] { SetShown(panel, false); }, true);
}

void AdEmpty::LoadingByName(std::string panel) {
  if (panel == "Loading1") return Loading(Loading1.get());
  if (panel == "Loading2") return Loading(Loading2.get());
  Log::Write("AdEmpty.Loading: no loading panel \"" + panel + "\" (Loading1 or Loading2)");
}

}  // namespace yw
