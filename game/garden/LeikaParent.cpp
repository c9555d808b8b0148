#include "game/garden/LeikaParent.h"

#include "game/PlayKeys.h"
#include "game/garden/Flower1.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace yw {

void LeikaParent::Register(TypeRegistry& r) {
  r.Add<LeikaParent>()
      .Field("AnimationLeika", &LeikaParent::AnimationLeika)
      .Field("ClipStart", &LeikaParent::ClipStart)
      .Field("ClipEnd", &LeikaParent::ClipEnd)
      .Field("Water", &LeikaParent::Water)
      .Field("FullWaterLeika", &LeikaParent::FullWaterLeika)
      .Field("Mode", &LeikaParent::Mode)
      .Field("PatricleWater", &LeikaParent::PatricleWater, Required)
      .Field("RayTransform", &LeikaParent::RayTransform, Required)
      .Field("Distance", &LeikaParent::Distance)
      .Op("OnLeika", &LeikaParent::OnLeika)
      .Validate([](const LeikaParent& l) -> std::string {
        if (auto* a = l.AnimationLeika.get())
          for (const std::string* c : {&l.ClipStart, &l.ClipEnd})
            if (!a->FindClip(*c)) return "ClipStart, ClipEnd: no clip named \"" + *c + "\"";
        return {};
      });
}

void LeikaParent::OnShown() {
  SetShown(PatricleWater, false);
}

void LeikaParent::Update() {
  const float dt = time().deltaTime;
  if (SceneObject* from = RayTransform.get()) {
    RaycastHit hit;
    if (Raycast(engine(), from->position(), from->forward(), Distance, hit) && hit.object &&
        hit.object->CompareTag("WaterBochka") && !IsShown(PatricleWater) && Water < 100)
      Water += 5 * dt;
  }
  if (FillImage* gauge = FullWaterLeika.get()) gauge->SetFill(Water / 100);
  if (Water <= 0) SetShown(PatricleWater, false);
  if (IsShown(PatricleWater)) Water -= 3 * dt;
  if (PlayKeyDown(*this, "F")) OnLeika();
  // The pouring sound follows the stream.
  if (auto* sound = object().GetComponent<AudioSource>()) {
    const bool flowing = IsShown(PatricleWater);
    if (flowing && !sound->isPlaying()) sound->Play();
    if (!flowing && sound->isPlaying()) sound->Stop();
  }
}

void LeikaParent::OnLeika() {
  AnimationPlayer* anim = AnimationLeika.get();
  if (Mode != 0) {
    if (anim) anim->Play(ClipEnd);
    SetShown(PatricleWater, false);
    Mode = 0;
  } else {
    if (anim) anim->Play(ClipStart);
    if (Water > 0) SetShown(PatricleWater, true);
    Mode = 1;
  }
}

void Leika::Register(TypeRegistry& r) {
  r.Add<Leika>();
}

void Leika::OnParticleCollision(SceneObject& other) {
  const std::string& tag = other.tag();
  if (tag.size() != 7 || tag.compare(0, 6, "Flower") != 0 || tag[6] < '1' || tag[6] > '5') return;
  Flower1* f = other.GetComponent<Flower1>();
  if (f && f->WaterFull < 100) f->WaterFull += 0.2f;
}

}  // namespace yw
