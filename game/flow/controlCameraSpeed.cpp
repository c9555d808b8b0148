/*
 * Copies animationSpeed into the player's clips from both Start and Update, looking the player up
 * anew each time; only Start logs a missing player or clip, so the log is not filled every frame.
 */
#include "game/flow/controlCameraSpeed.h"

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace yw {

void controlCameraSpeed::Register(TypeRegistry& r) {
  r.Add<controlCameraSpeed>().Field("animationSpeed", &controlCameraSpeed::animationSpeed);
}

void controlCameraSpeed::Start() {
  auto* player = object().GetComponent<AnimationPlayer>();
  if (!player || !player->FindClip("camera"))
    Log::Write("controlCameraSpeed \"" + object().Path() + "\": no clip \"camera\" to set");
  Apply();
}

void controlCameraSpeed::Update() {
  Apply();
}

void controlCameraSpeed::Apply() {
  auto* player = object().GetComponent<AnimationPlayer>();
  if (!player) return;
  // The loop does not stop at a match: clips sharing the name all get the speed.
  for (auto& c : player->clips)
    if (c.name == "camera") c.speed = animationSpeed;
}

}  // namespace yw
