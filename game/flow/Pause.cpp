/*
 * Drives the pause panel and three on/off settings: shadows, music and sound. Start applies the
 * stored settings and shows the matching button objects, and the OnSet methods apply a change and
 * store it. Stored values run opposite to the arguments: 0 is on in the store, while 1 means on in
 * a call. Start also hooks the end of a reward video to pausing, and OnRemoved undoes that.
 */
#include "game/flow/Pause.h"

#include "admodule/AdEmpty.h"
#include "game/StoredKeys.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/store/SettingsStore.h"

namespace yw {

namespace {
constexpr const char* kMenuScene = "MenuScene";

// The raw stored number: a setting applies only for exactly 0 or 1.
int Raw(const SettingsStore* store, const keys::FlagKey& key) {
  // A missing store or key reads as 0, which means on, so a first run has shadows, music and
  // sound.
  return store ? store->GetInt(key.name, 0) : 0;
}
void Store(SettingsStore* store, const keys::FlagKey& key, int value) {
  if (store) store->SetInt(key.name, value);
}

// Shows `on` and hides `off` when the setting is on, the other way round when off.
void ShowPair(const Handle<SceneObject>& on, const Handle<SceneObject>& off, bool isOn) {
  SetShown(on, isOn);
  SetShown(off, !isOn);
}
}  // namespace

void Pause::Register(TypeRegistry& r) {
  r.Add<Pause>()
      .Field("PauseGame", &Pause::PauseGame)
      .Field("cameraLook", &Pause::cameraLook)
      .Field("audioSourceFoneMus1", &Pause::audioSourceFoneMus1)
      .Field("audioSourceFoneMus2", &Pause::audioSourceFoneMus2)
      .Field("Son", &Pause::Son)
      .Field("Sof", &Pause::Sof)
      .Field("Mon", &Pause::Mon)
      .Field("Mof", &Pause::Mof)
      .Field("soundon", &Pause::soundon)
      .Field("soundof", &Pause::soundof)
      .Field("closeOnResume", &Pause::closeOnResume)
      .Op("OnPauseGame", &Pause::OnPauseGame)
      .Op("OnSetShadow", &Pause::OnSetShadow)
      .Op("OnSetMusic", &Pause::OnSetMusic)
      .Op("OnSetSound", &Pause::OnSetSound)
      .Op("OnGoMenu", &Pause::OnGoMenu);
}

void Pause::ApplyShadows(bool on) {
  engine().renderSettings().shadowQuality = on ? ShadowQuality::All : ShadowQuality::Disable;
}

void Pause::ApplyMusic(bool on) {
  // Muting leaves the source's volume as it is.
  if (auto* a = audioSourceFoneMus1.get()) a->mute = !on;
  if (auto* a = audioSourceFoneMus2.get()) a->mute = !on;
}

void Pause::ApplySound(bool on) {
  // This sets the mixer's master volume, whereas ApplyMusic mutes just its two sources.
  if (auto* mixer = AudioMixer::Of(engine())) mixer->SetMasterVolume(on ? 1.0f : 0.0f);
}

void Pause::Start() {
  const SettingsStore* store = engine().store();
  const int shad = Raw(store, keys::Shad);
  // Any other stored number leaves both the shadows and the button objects as the scene set them.
  if (shad == 0 || shad == 1) {
    ApplyShadows(shad == 0);
    ShowPair(Son, Sof, shad == 0);
  }
  const int mus = Raw(store, keys::Mus);
  if (mus == 0 || mus == 1) {
    ApplyMusic(mus == 0);
    ShowPair(Mon, Mof, mus == 0);
  }
  const int soun = Raw(store, keys::Soun);
  if (soun == 0 || soun == 1) {
    ApplySound(soun == 0);
    ShowPair(soundon, soundof, soun == 0);
  }
  // The facade outlives the scene; OnRemoved drops the handler again.
  if (AdEmpty* ad = AdEmpty::Instance(); ad && PauseGame) {
    // The handler holds a handle instead of a bare this, and checks it on each call.
    Handle<Pause> self(this);
    videoEndHandler_ = ad->AddRewardVideoEndHandler([self] {
      // Pauses again only when the panel is showing as the video ends, so a video watched during
      // play does not stop the game.
      if (Pause* p = self.get(); p && IsShown(p->PauseGame)) p->OnPauseGame(0);
    });
    // The facade is remembered by handle, so OnRemoved goes back to the one that took the handler,
    // if it still exists.
    videoFacade_ = Handle<Component>(ad);
  }
}

void Pause::OnRemoved() {
  // An id of 0 stands for no handler, as when Start found no facade or no panel.
  if (auto* ad = dynamic_cast<AdEmpty*>(videoFacade_.get()); ad && videoEndHandler_)
    ad->RemoveRewardVideoEndHandler(videoEndHandler_);
  // Clearing both makes a second call do nothing.
  videoEndHandler_ = 0;
  videoFacade_.reset();
}

void Pause::OnPauseGame(int nm) {
  // 0 pauses and 1 resumes; other numbers are ignored.
  if (nm == 0) {
    // The look is switched off so that the view does not turn while the panel is in use.
    if (auto* look = cameraLook.get()) look->SetEnabled(false);
    SetShown(PauseGame, true);
    engine().SetTimeScale(0);
  } else if (nm == 1) {
    engine().SetTimeScale(1);
    if (auto* look = cameraLook.get()) look->SetEnabled(true);
    SetShown(PauseGame, false);
    // Closes the listed objects as well, so nothing opened from the panel stays up once play goes
    // on.
    for (const auto& h : closeOnResume) SetShown(h, false);
  }
}

// Each setting stores 0 after switching on and 1 after switching off; any
// other argument switches nothing and is stored as given.
void Pause::OnSetShadow(int num) {
  if (num == 0 || num == 1) ApplyShadows(num == 1);
  // Turning shadows on with 1 stores 0, which Start reads back as on; an argument of 5 is stored
  // as 5, and Start then skips it.
  Store(engine().store(), keys::Shad, num == 0 || num == 1 ? 1 - num : num);
}

void Pause::OnSetMusic(int num) {
  if (num == 0 || num == 1) ApplyMusic(num == 1);
  Store(engine().store(), keys::Mus, num == 0 || num == 1 ? 1 - num : num);
}

void Pause::OnSetSound(int num) {
  // 1 gives full master volume and 0 gives silence.
  if (num == 0 || num == 1) ApplySound(num == 1);
  Store(engine().store(), keys::Soun, num == 0 || num == 1 ? 1 - num : num);
}

void Pause::OnGoMenu() {
  // The time scale is not touched here, so a menu reached from the pause panel begins with game
  // time still at 0.
  if (!engine().LoadScene(kMenuScene)) Log::Write("Pause: the menu scene could not be loaded");
}

}  // namespace yw
