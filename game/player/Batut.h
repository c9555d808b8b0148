#pragma once
// Trampoline reactions on the player object. A placed trampoline carries four
// trigger volumes: its whole area ("TriggerBatut"), its bounce surface
// ("Tramplin", jump force up to 9, or "Tramplin2", up to 13) and a zone over
// the surface ("TriggerHands"). Each time the player leaves the surface the
// jump force rises by one up to the trampoline's limit; leaving the area puts
// it back to 5. With empty hands or the scissors, bare hands replace the
// scissors on the trampoline and go down and up with each bounce.
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AnimationPlayer;
class ControllItems;
class FirstPersonController;

class Batut : public Component {
 public:
  static constexpr const char* kTypeName = "Batut";
  static void Register(TypeRegistry& r);

  static constexpr float kNormalJump = 5;

  Handle<ControllItems> controllItems;
  Handle<FirstPersonController> firstPersonController;
  Handle<SceneObject> Hands;    // the bare hands
  Handle<SceneObject> Noznici;  // the scissors in hand
  Handle<AnimationPlayer> AnimationHands;
  std::string ClipHandsUp = "HandsUp", ClipHandsDown = "HandsDown";

  void OnTriggerEnter(const TriggerContact& contact) override;
  void OnTriggerExit(const TriggerContact& contact) override;

 private:
  void PlayHands(const std::string& clip);
  std::string Hand() const;
  int areas_ = 0;  // trampoline areas the player is in
};

}  // namespace yw
