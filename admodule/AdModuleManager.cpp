/*
 * Decides when the reward chest may appear and which layout it uses, and attaches the reward to
 * that layout. Both ShowChestPanel forms go through GuardPasses and end in Show, which picks the
 * layout, shows it, then records the showing and starts the cool-down. HideChestPanel works on
 * currentChestPanel, which ChooseLayout sets both for a showing and for a reward registration.
 * Instance falls back to a bare manager without an object, so public operations that need the
 * engine check bare() first.
 */
#include "admodule/AdModuleManager.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <regex>

#include "admodule/ADButton.h"
#include "admodule/AdRun.h"
#include "admodule/ChestPanel.h"
#include "admodule/LabelAttribute.h"
#include "game/StoredKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/HostBridge.h"
#include "platform/store/SettingsStore.h"

namespace yw::Dravik::AdModule {

namespace {
Handle<AdModuleManager> gInstance;
std::unique_ptr<AdModuleManager> gBare;  // Instance() when none is registered; no object

constexpr float kStartDelay = 3;

const char* TrueFalse(bool b) {
  return b ? "True" : "False";
}

// A decimal number of seconds ("2", "0.5", "1e3"), capped at kMaxHideDelay;
// false for junk, NaN, infinity, hexadecimal or a negative number.
bool ParseDelay(const std::string& text, float& out) {
  // The whole text must match, which is stricter than strtod: "+.5" and " 2. " pass, while "-1",
  // "0x10", "nan" and "2s" fail.
  static const std::regex kDecimal(R"(\s*\+?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*)");
  if (!std::regex_match(text, kDecimal)) return false;
  const double v = std::strtod(text.c_str(), nullptr);  // HUGE_VAL past the double range
  // Capped while still a double, so the conversion stays within float's range: "1e300" becomes 60.
  out = static_cast<float>(std::min<double>(v, AdModuleManager::kMaxHideDelay));
  return true;
}
}  // namespace

void AdModuleManager::Register(TypeRegistry& r) {
  r.Add<AdModuleManager>()
      .Field("showChestOnGameStart", &AdModuleManager::showChestOnGameStart)
      .Label(LabelAttribute("开始时显示").Name(), "在游戏开始时自动弹出宝箱面板")
      .Header("----------宝箱面板设置----------")
      .Field("showChestOnlyOnce", &AdModuleManager::showChestOnlyOnce)
      .Label(LabelAttribute("只显示一次").Name(), "勾选后宝箱面板只会显示一次")
      .Field("showChestHaveCD", &AdModuleManager::showChestHaveCD)
      .Label(LabelAttribute("设置冷却时间").Name(), "勾选后宝箱面板显示会有冷却时间")
      .Field("showChestCD", &AdModuleManager::showChestCD)
      .Label(LabelAttribute("冷却时间(秒)").Name())
      .Field("activeByEnableAD", &AdModuleManager::activeByEnableAD)
      .Label(LabelAttribute("由EnableAD控制").Name(),
             "勾选后会根据安卓端的EnableAD值判断是否可以弹出宝箱面板")
      .Field("EnableAD", &AdModuleManager::EnableAD)
      .Field("chestPanel_H", &AdModuleManager::chestPanel_H)
      .Header("----------引用----------")
      .Field("chestPanel_V", &AdModuleManager::chestPanel_V)
      .Field("currentChestPanel", &AdModuleManager::currentChestPanel)
      .Field("debugAdTag", &AdModuleManager::debugAdTag)
      .Header("----------调试----------")
      .Field("debugScreenOrientation", &AdModuleManager::debugScreenOrientation)
      .Field("chestCDTimer", &AdModuleManager::chestCDTimer)
      .Property<int>(
          "ScreenOrientation", [](const AdModuleManager& m) { return m.ScreenOrientation(); },
          [](AdModuleManager&, const int&) {})
      .Op("ShowChestPanel",
          static_cast<void (AdModuleManager::*)()>(&AdModuleManager::ShowChestPanel))
      .Op("ShowChestPanelAfter",
          static_cast<void (AdModuleManager::*)(float)>(&AdModuleManager::ShowChestPanel))
      .Op("HideChestPanel", &AdModuleManager::HideChestPanel)
      .Op("SetEnableAD", &AdModuleManager::SetEnableAD);
}

AdModuleManager& AdModuleManager::Instance() {
  if (AdModuleManager* m = gInstance.get()) return *m;
  // Built on first need and kept, so the returned reference stays good after later calls.
  if (!gBare) gBare = std::make_unique<AdModuleManager>();
  return *gBare;
}

bool AdModuleManager::bare() const {
  return this == gBare.get();
}

void AdModuleManager::OnCreated() {
  AdModuleManager* other = gInstance.get();
  // A manager that is already removed but still reachable through the handle does not keep a new
  // one from registering.
  if (other && other != this && !other->removed()) {
    engine().Destroy(this);  // the component only; its object stays
    return;
  }
  gInstance = Handle<AdModuleManager>(this);
}

void AdModuleManager::OnRemoved() {
  // If a newer manager has registered in the meantime, the removal of the old one leaves it in
  // place.
  if (gInstance.get() == this) gInstance.reset();
}

void AdModuleManager::Start() {
  if (IsDeviceRun(engine())) {
    Host* host = EngineHost(engine());
    // Starts from the scene's setting, and EnableAD is overwritten only after a successful read,
    // so a host without the field changes nothing.
    bool value = EnableAD;
    if (host && host->ReadBool("EnableAD", value)) {
      EnableAD = value;
      Log::Write(std::string("获取 EnableAD:") + TrueFalse(EnableAD));
    } else {
      Log::Write("获取 EnableAD 失败：宿主没有 EnableAD 字段");
    }
  }
  Log::Write(std::string("EnableAD : ") + TrueFalse(EnableAD));
  // The guard is checked when the 3 seconds are over, not here, so a SetEnableAD message that
  // arrives meanwhile still counts.
  if (showChestOnGameStart)
    engine().scheduler().Invoke(this, "ShowChestPanel", kStartDelay, [this] { ShowChestPanel(); });
}

void AdModuleManager::FixedUpdate() {
  // The last step may end below zero, for example 0.01 less 0.02; the guard tests for more than 0,
  // so that counts as over.
  if (chestCDTimer > 0) chestCDTimer -= time().deltaTime;
}

int AdModuleManager::ScreenOrientation() const {
  if (bare()) return 0;
  return IsEditorRun(engine()) ? debugScreenOrientation : DeviceOrientation(engine());
}

bool AdModuleManager::GuardPasses() const {
  // Each rule applies only while its switch is on. With activeByEnableAD off, for instance, an
  // EnableAD of false blocks nothing.
  if (activeByEnableAD && !EnableAD) return false;
  if (showChestOnlyOnce && stored::Get(engine().store(), keys::HasBeenShowChestPanel)) return false;
  if (showChestHaveCD && chestCDTimer > 0) return false;
  return true;
}

ChestPanel* AdModuleManager::ChooseLayout() {
  // Only 1 selects the portrait layout; 0, 2 and the rest fall to landscape. The choice is made
  // afresh on every call, so a turned device gets the other panel next time.
  currentChestPanel = ScreenOrientation() == 1 ? chestPanel_V : chestPanel_H;
  return currentChestPanel.get();
}

void AdModuleManager::Show() {
  ChestPanel* panel = ChooseLayout();
  // With no panel set for this orientation, neither the once-only mark nor the cool-down is used
  // up.
  if (!panel) return;
  panel->object().SetShown(true);
  // The mark is written only while the switch is on, so showings made with it off do not count
  // against it later.
  if (showChestOnlyOnce) stored::Set(engine().store(), keys::HasBeenShowChestPanel, true);
  if (showChestHaveCD) chestCDTimer = showChestCD;
}

void AdModuleManager::ShowChestPanel() {
  if (bare() || !GuardPasses()) return;
  Show();
}

void AdModuleManager::ShowChestPanel(float delayTime) {
  if (bare() || !GuardPasses()) return;
  // A negative delay becomes 0: -2 is scheduled without any wait.
  engine().scheduler().Invoke(this, "ShowChestPanel", std::max(0.0f, delayTime),
                              [this] { Show(); });
}

void AdModuleManager::HideChestPanel(std::string para) {
  if (bare()) return;
  float delay = 0;
  if (!ParseDelay(para, delay)) {
    Log::Error("HideChestPanel: \"" + para +
               "\" is not a number of seconds (0 or more); the chest panel hides now");
    delay = 0;
  }
  auto hide = [this] {
    // The panel is looked up when the hide runs, so a delayed hide closes the layout that is
    // current at that moment.
    if (ChestPanel* p = currentChestPanel.get()) p->object().SetShown(false);
  };
  if (delay <= 0)
    hide();
  else
    engine().scheduler().Invoke(this, "HideChestPanel", delay, hide);
}

void AdModuleManager::SetEnableAD(std::string value) {
  // tolower is undefined for negative values, hence the cast to unsigned char. "TRUE" enables; "1"
  // or " true" with a space disables.
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EnableAD = value == "true";
}

void AdModuleManager::AddChestPanelReward(std::function<void()> action,
                                          const std::string& rewardText) {
  if (bare()) return;
  ChestPanel* panel = ChooseLayout();
  if (!panel) return;
  // Replaces the earlier reward of this layout; the other layout keeps its own.
  panel->videoRewardAction = std::move(action);
  panel->rewardString = rewardText;
}

void AdModuleManager::AddChestPanelReward(const std::vector<ADButton*>& ADButtons,
                                          const std::string& rewardText) {
  // Handles replace the raw pointers because the reward may be paid long after this call, when
  // some buttons no longer exist.
  std::vector<Handle<ADButton>> buttons(ADButtons.begin(), ADButtons.end());
  Engine* e = bare() ? nullptr : &engine();
  AddChestPanelReward(
      [buttons, e] {
        for (const auto& h : buttons) {
          ADButton* b = h.get();
          // Buttons that are gone or hidden are passed over, and the return below ends the search:
          // of hidden, shown, shown, just the second is unlocked.
          if (!b || !b->object().shownInHierarchy()) continue;
          // Stores the same value that ADButton::Update checks for, so the unlock lasts as long as
          // the key does. A button without a key is merely hidden.
          if (e && !b->key.empty()) stored::Set(e->store(), keys::IntKey{b->key, 0}, 1);
          b->object().SetShown(false);
          return;
        }
      },
      rewardText);
}

}  // namespace yw::Dravik::AdModule
