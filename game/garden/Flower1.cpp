/*
 * Advances a flower's water and growth from the scaled clock, and flips a bloom switch on a key.
 * OnCreated finds the clock that LateUpdate reads; the watering can's particles add to WaterFull
 * from outside.
 */
#include "game/garden/Flower1.h"

#include "game/PlayKeys.h"
#include "game/ambience/SetVarOrvelSky.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Billboard.h"

namespace yw {

void Flower1::Register(TypeRegistry& r) {
  r.Add<Flower1>()
      .Field("setVarOrvelSky", &Flower1::setVarOrvelSky)
      .Field("TimeLife", &Flower1::TimeLife)
      .Field("WaterFull", &Flower1::WaterFull)
      .Field("imageFull", &Flower1::imageFull)
      .Field("imageFullLife", &Flower1::imageFullLife)
      .Field("ParentObjecImage", &Flower1::ParentObjecImage)
      .Field("CameraPlayer", &Flower1::CameraPlayer)
      .Field("_Scale", &Flower1::_Scale)
      .Field("tm", &Flower1::tm);
}

void Flower1::OnCreated() {
  SceneObject* clock = engine().Find("OrvelController");
  setVarOrvelSky = clock ? clock->GetComponent<SetVarOrvelSky>() : nullptr;
  if (!setVarOrvelSky)
    Log::Write("flower \"" + object().Path() +
               "\": no SetVarOrvelSky on an object named \"OrvelController\"; it will not grow");
  CameraPlayer = engine().FindWithTag("MainCamera");
}

void Flower1::LateUpdate() {
  const SetVarOrvelSky* clock = setVarOrvelSky.get();
  // Without a clock no minutes pass: water and growth stand still, but size and gauges are still
  // set.
  const float minutes = clock ? time().deltaTime * clock->SpeedTime : 0.0f;
  if (WaterFull > 0) {
    // Growth from nothing takes 4320 minutes and so 432 units of water; a fill of 100 lasts 1000
    // minutes.
    WaterFull -= minutes / 10;
    if (_Scale < 1) {
      tm += minutes;
      // Derived from tm alone, so a _Scale set by itself is overwritten in the first watered
      // frame: tm = 1000 gives about 0.23.
      _Scale = tm * kGrowthPerMinute;
    }
  }
  if (FillBar* life = imageFullLife.get()) life->SetFill(_Scale);
  object().SetLocalScale(Vec3(_Scale));
  if (FillBar* water = imageFull.get()) water->SetFill(WaterFull / 100);
}

void FlowerBloom::Register(TypeRegistry& r) {
  r.Add<FlowerBloom>()
      .Field("flowerAnim", &FlowerBloom::flowerAnim)
      .Field("bloom", &FlowerBloom::bloom);
}

void FlowerBloom::Update() {
  if (!PlayKeyDown(*this, "Space")) return;
  // Start clears the switch, so the first press sends false and the second true.
  if (AnimationPlayer* anim = flowerAnim.get()) anim->SetBool("bloom", bloom);
  bloom = !bloom;
}

}  // namespace yw
