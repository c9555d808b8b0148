#pragma once
// A planted flower, of any of the five kinds: it grows while it has water and
// dries as the game clock runs (SpeedTime clock minutes a second, 120 while
// the player sleeps). Late in every frame, while WaterFull > 0, water falls by
// a tenth of a clock minute and, until full size, the growth time tm rises by
// the clock minutes passed; growth _Scale = tm / 4320 and is the flower's
// size. Two gauges over it show water and growth; a Billboard on their panel
// turns them to the camera.
//
// FlowerBloom: the Space key flips the bloom animation. Each press hands the
// animation player's bool parameter "bloom" the value the switch had before
// the press, then flips the switch.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class SetVarOrvelSky;
class FillBar;
class AnimationPlayer;

class Flower1 : public Component {
 public:
  static constexpr const char* kTypeName = "Flower1";
  static void Register(TypeRegistry& r);

  static constexpr float kGrowthPerMinute = 0.00023148148f;  // 1 / 4320

  Handle<SetVarOrvelSky> setVarOrvelSky;  // looked up when created
  float TimeLife = 0;                     // not read
  float WaterFull = 0;                    // 0..100
  Handle<FillBar> imageFull;              // water gauge
  Handle<FillBar> imageFullLife;          // growth gauge
  Handle<SceneObject> ParentObjecImage;   // the gauges' panel
  Handle<SceneObject> CameraPlayer;       // looked up when created
  float _Scale = 0.23f;                   // growth 0..1, also the size
  float tm = 1000;                        // clock minutes grown

  void OnCreated() override;
  void LateUpdate() override;
};

class FlowerBloom : public Component {
 public:
  static constexpr const char* kTypeName = "FlowerBloom";
  static void Register(TypeRegistry& r);

  Handle<AnimationPlayer> flowerAnim;
  bool bloom = false;

  void Start() override { bloom = false; }
  void Update() override;
};

}  // namespace yw
