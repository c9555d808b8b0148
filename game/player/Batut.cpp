/*
 * Reacts to tagged trigger volumes by swapping what the hands show, playing hand clips and raising
 * the jump force. areas_ counts the "TriggerBatut" volumes the player is in, and a bounce raises
 * the jump only while it is above 0. The item held is read from ControllItems at each event,
 * because it can change between entering and leaving.
 */
#include "game/player/Batut.h"

#include "game/player/ControllItems.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/FirstPersonController.h"

namespace yw {

void Batut::Register(TypeRegistry& r) {
  r.Add<Batut>()
      .Field("controllItems", &Batut::controllItems, Required)
      .Field("firstPersonController", &Batut::firstPersonController, Required)
      .Field("Hands", &Batut::Hands)
      .Field("Noznici", &Batut::Noznici)
      .Field("AnimationHands", &Batut::AnimationHands)
      .Field("ClipHandsUp", &Batut::ClipHandsUp)
      .Field("ClipHandsDown", &Batut::ClipHandsDown)
      .Validate([](const Batut& b) -> std::string {
        if (auto* a = b.AnimationHands.get())
          for (const std::string* c : {&b.ClipHandsUp, &b.ClipHandsDown})
            if (!a->FindClip(*c)) return "ClipHandsUp, ClipHandsDown: no clip named \"" + *c + "\"";
        return {};
      });
}

// Without a ControllItems this is an empty string, which matches neither "Noznici" nor "None", so
// the hands are left alone.
std::string Batut::Hand() const {
  const ControllItems* c = controllItems.get();
  return c ? c->InHands : std::string();
}

void Batut::PlayHands(const std::string& clip) {
  if (AnimationPlayer* a = AnimationHands.get()) {
    a->SetClip(clip);
    a->Play();
  }
}

void Batut::OnTriggerEnter(const TriggerContact& contact) {
  if (!contact.other) return;
  const std::string& tag = contact.other->tag();
  if (tag == "TriggerBatut") {
    // Counted rather than flagged, so leaving one of two overlapping areas still leaves the player
    // on the trampoline.
    ++areas_;
    const std::string hand = Hand();
    if (hand == "Noznici" || hand == "None") {
      SetShown(Noznici, false);
      SetShown(Hands, true);
      Log::Write("显示手");
    }
  }
  if (tag == "TriggerHands") PlayHands(ClipHandsDown);
}

void Batut::OnTriggerExit(const TriggerContact& contact) {
  if (!contact.other) return;
  const std::string& tag = contact.other->tag();
  FirstPersonController* fpc = firstPersonController.get();
  if (tag == "TriggerBatut") {
    // The guard keeps an exit without a counted entry from taking the count below 0, which would
    // spoil later entries.
    if (areas_ > 0) --areas_;
    if (fpc) fpc->jumpForce = kNormalJump;
    const std::string hand = Hand();
    // Only a held "Noznici" is shown again; with "None" the hands are just hidden.
    if (hand == "Noznici") {
      SetShown(Noznici, true);
      SetShown(Hands, false);
    }
    if (hand == "None") {
      SetShown(Hands, false);
      Log::Write("把手隐藏了");
    }
  }
  // A bounce counts only on the trampoline: leaving the surface and the area
  // in one step (stepping or being put off it) must still end with 5.
  const bool onTrampoline = areas_ > 0;
  // Each time the surface is left, the next jump gains 1 up to a cap: from 5, four bounces on
  // "Tramplin" reach 9, and "Tramplin2" goes on to 13. This follows the area's exit above, so
  // areas_ is already up to date.
  if (tag == "Tramplin" && onTrampoline && fpc && fpc->jumpForce < 9) fpc->jumpForce += 1;
  if (tag == "Tramplin2" && onTrampoline && fpc && fpc->jumpForce < 13) fpc->jumpForce += 1;
  if (tag == "TriggerHands") PlayHands(ClipHandsUp);
}

}  // namespace yw
