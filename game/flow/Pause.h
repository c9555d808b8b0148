#pragma once
// The pause panel and the game's three remembered settings.
//
// At scene start the stored "Shad", "Mus" and "Soun" are applied (renderer
// shadows, the two music sources' mute, the master volume) and their on/off
// indicators shown to match; a stored value other than 0 or 1 applies nothing
// and leaves that pair as the scene has it. The panel's buttons change a
// setting at once and store it (1 = off, 0 = on); they leave the indicators
// to the buttons' own handlers.
//
// OnPauseGame(0) switches the camera look off before game time stops;
// OnPauseGame(1) starts game time before the look comes back on: the look
// never runs at time scale 0. OnGoMenu loads "MenuScene" and leaves the
// time scale as it is (the menu's My sets it back to 1).
//
// A rewarded video's end resumes play; a game paused meanwhile (the chest's
// video runs with the game going) stays paused: the panel is still up.
//
// The same component serves the menus' settings panels, where it has no
// pause panel, camera look or music sources: what is missing is skipped.
#include <vector>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class MouseLook;
class AudioSource;

class Pause : public Component {
 public:
  static constexpr const char* kTypeName = "Pause";
  static void Register(TypeRegistry& r);

  Handle<SceneObject> PauseGame;
  Handle<MouseLook> cameraLook;
  Handle<AudioSource> audioSourceFoneMus1, audioSourceFoneMus2;
  Handle<SceneObject> Son, Sof, Mon, Mof, soundon, soundof;
  // Dialogs inside the pause panel (the leave dialog) that resuming closes,
  // so that the next pause opens on the panel itself.
  std::vector<Handle<SceneObject>> closeOnResume;

  void OnPauseGame(int nm);
  void OnSetShadow(int num);
  void OnSetMusic(int num);
  void OnSetSound(int num);
  void OnGoMenu();

  void Start() override;
  void OnRemoved() override;

 private:
  void ApplyShadows(bool on);
  void ApplyMusic(bool on);
  void ApplySound(bool on);
  // The end-of-video handler registered with the ad facade (id 0: none).
  Handle<Component> videoFacade_;
  int videoEndHandler_ = 0;
};

}  // namespace yw
