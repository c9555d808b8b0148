#pragma once
// The watering can. LeikaParent sits on the can in the player's hands (shown
// only while it is held): it holds up to 100 units of water, refills at a
// water barrel ("WaterBochka") it is aimed at while no water flows (5 a
// second), pours (3 a second) while tilted, and shows the level on its gauge.
// Key F and the can button toggle between carrying and pouring. While it
// pours, the stream is aimed to land where the view's centre meets something
// within Distance (or at that distance), so water goes where the player looks.
//
// Leika sits on the water stream's particle emitter: every flower its
// particles hit in a physics step gains 0.2 water, once per step.
#include "platform/physics/ParticleEmitter.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AnimationPlayer;
class FillImage;

class LeikaParent : public Component {
 public:
  static constexpr const char* kTypeName = "LeikaParent";
  static void Register(TypeRegistry& r);

  Handle<AnimationPlayer> AnimationLeika;
  std::string ClipStart = "Tilt";  // into the pouring pose
  std::string ClipEnd = "Back";    // back to carrying
  float Water = 100;               // 0..100 (not clamped: one frame's step may pass the ends)
  Handle<FillImage> FullWaterLeika;
  int Mode = 0;                       // 0 carrying, 1 pouring
  Handle<SceneObject> PatricleWater;  // the stream; shown only while water flows
  Handle<SceneObject> RayTransform;   // refill ray: its position and forward axis
  float Distance = 2.5f;

  // The pour toggle.
  void OnLeika();

  void OnShown() override;
  void Update() override;

 private:
  void AimStream();
};

class Leika : public Component, public ParticleHitListener {
 public:
  static constexpr const char* kTypeName = "Leika";
  static void Register(TypeRegistry& r);

  void OnParticleCollision(SceneObject& other) override;
};

}  // namespace yw
