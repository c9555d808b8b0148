/*
 * Runs the chest on two values: taps and the end of a video move fillAmountTarget, while
 * FixedUpdate eases fill_ towards it and compares fill_ with the thresholds. OnShown must run
 * first, as it wires the buttons, clears the last showing's state and takes adTag. Crossing a
 * quarter registers an end handler with the ad facade and asks for the video; reaching 0.99 pays
 * the reward and schedules ShowTip. DropEndHandler undoes the registration before a new one and on
 * removal.
 */
#include "admodule/ChestPanel.h"

#include <algorithm>

#include "admodule/AdEmpty.h"
#include "admodule/AdModuleManager.h"
#include "admodule/AdRun.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace yw::Dravik::AdModule {

namespace {
constexpr float kTapFill = 0.025f;  // 40 taps fill the bar
constexpr float kDecayPerSecond = 0.01f;
constexpr float kTapPause = 0.3f;  // seconds without a tap before the target sinks
constexpr float kVideoAt = 0.25f;
// Below 1 because easing only approaches its target: from 0.25 with target 1 and steps of 0.02 s,
// 0.75 * 0.8^20 leaves about 0.009, so the chest opens after 20 steps or 0.4 s.
constexpr float kOpenAt = 0.99f;
constexpr float kTipDelay = 0.5f;
}  // namespace

void ChestPanel::Register(TypeRegistry& r) {
  r.Add<ChestPanel>()
      .Field("chestAnim", &ChestPanel::chestAnim)
      .Field("openChestButton", &ChestPanel::openChestButton)
      .Field("okButton", &ChestPanel::okButton)
      .Field("progressBar", &ChestPanel::progressBar)
      .Field("TipRewardPanel", &ChestPanel::TipRewardPanel)
      .Field("fillAmountTarget", &ChestPanel::fillAmountTarget)
      .Field("hitTimer", &ChestPanel::hitTimer)
      .Field("chestIsOpen", &ChestPanel::chestIsOpen)
      .Field("rewardVideoPlayed", &ChestPanel::rewardVideoPlayed)
      .Field("adTag", &ChestPanel::adTag)
      .Field("rewardString", &ChestPanel::rewardString)
      .Property<float>(
          "fill", [](const ChestPanel& p) { return p.fill_; }, [](ChestPanel&, const float&) {})
      .Property<bool>(
          "hasReward", [](const ChestPanel& p) { return static_cast<bool>(p.videoRewardAction); },
          [](ChestPanel&, const bool&) {})
      .Op("OpenChest", &ChestPanel::OpenChest)
      .Op("ClosePanel", &ChestPanel::ClosePanel)
      .Op("SetFillAmountTarget", &ChestPanel::SetFillAmountTarget);
}

void ChestPanel::OnShown() {
  Handle<ChestPanel> self(this);
  // Listeners are replaced, not added, so that showing the panel again does not make one tap count
  // twice.
  if (Button* b = openChestButton.get())
    b->ReplaceListeners([self] {
      if (ChestPanel* p = self.get()) p->OpenChest();
    });
  if (Button* b = okButton.get())
    b->ReplaceListeners([self] {
      if (ChestPanel* p = self.get()) p->ClosePanel();
    });
  fill_ = fillAmountTarget = hitTimer = 0;
  if (FillImage* bar = progressBar.get()) bar->SetFill(0);
  chestIsOpen = rewardVideoPlayed = false;
  if (IsEditorRun(engine())) {
    adTag = AdModuleManager::Instance().debugAdTag;
  } else {
    AdEmpty* facade = AdEmpty::Instance();
    adTag = facade && facade->AdTag;
  }
}

void ChestPanel::OpenChest() {
  hitTimer = 0;
  fillAmountTarget = std::min(fillAmountTarget + kTapFill, 1.0f);
}

void ChestPanel::FixedUpdate() {
  const float dt = time().deltaTime;
  // Each step closes a share of the gap: with a step of 0.02 s that is 0.2, and 0.8 of the gap
  // stays. The cap at 1 keeps a step longer than 0.1 s from overshooting the target.
  fill_ += (fillAmountTarget - fill_) * std::min(1.0f, 10 * dt);
  if (FillImage* bar = progressBar.get()) bar->SetFill(fill_);
  if (AnimationPlayer* anim = chestAnim.get())
    anim->speed = fill_ < 0.25f ? 1 : fill_ < 0.5f ? 1.5f : fill_ < 0.75f ? 2 : 2.5f;
  hitTimer += dt;
  if (hitTimer > kTapPause && !chestIsOpen)
    fillAmountTarget = std::max(0.0f, fillAmountTarget - kDecayPerSecond * dt);

  // rewardVideoPlayed stays false when ads are not enabled below, so later steps come here again;
  // dropping the old handler first keeps those repeats from piling up registrations.
  if (fill_ >= kVideoAt && !rewardVideoPlayed && adTag) {
    AdEmpty* facade = AdEmpty::Instance();
    AdModuleManager& manager = AdModuleManager::Instance();
    if (facade) {
      // There exactly once, on the facade that plays the video.
      DropEndHandler();
      Handle<ChestPanel> self(this);
      endHandler_ = facade->AddRewardVideoEndHandler([self] {
        if (ChestPanel* p = self.get()) p->SetFillAmountTarget();
      });
      handlerFacade_ = Handle<Component>(facade);
    }
    if ((IsDeviceRun(engine()) && manager.EnableAD) || IsEditorRun(engine())) {
      if (facade) facade->ADShowReward("宝箱激励");
      rewardVideoPlayed = true;
    } else {
      Log::Write(std::string("未启用广告 EnableAD:") + (manager.EnableAD ? "True" : "False"));
    }
  }

  if (fill_ >= kOpenAt && !chestIsOpen) {
    // Set before paying, so the reward is paid once per showing even if the action leads back
    // here.
    chestIsOpen = true;
    if (videoRewardAction) {
      auto pay = videoRewardAction;  // a copy: the reward may register another
      pay();
    }
    engine().scheduler().Invoke(this, "ShowTip", kTipDelay, [this] { ShowTip(); });
  }
}

void ChestPanel::ShowTip() {
  SceneObject* tip = TipRewardPanel.get();
  if (!tip) return;
  tip->SetShown(true);
  if (rewardString.empty()) return;
  SceneObject* t = tip->FindChild("RewardText");
  if (Text* text = t ? t->GetComponent<Text>() : nullptr) text->text = rewardString;
}

void ChestPanel::ClosePanel() {
  SetShown(TipRewardPanel, false);
  object().SetShown(false);
}

void ChestPanel::DropEndHandler() {
  // The handle is typed as Component, hence the cast; a facade that is already gone gives null and
  // leaves only the local state to clear.
  if (auto* facade = dynamic_cast<AdEmpty*>(handlerFacade_.get()); facade && endHandler_)
    facade->RemoveRewardVideoEndHandler(endHandler_);
  endHandler_ = 0;
  handlerFacade_.reset();
}

// The facade outlives the scene: a panel that goes stops hearing its videos.
void ChestPanel::OnRemoved() {
  DropEndHandler();
}

}  // namespace yw::Dravik::AdModule
