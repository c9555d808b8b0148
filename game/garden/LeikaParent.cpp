/*
 * Carries water from the barrel to the flower. Whether PatricleWater is shown is the one sign that
 * water flows: it blocks refilling and drives both the draining and the sound, while Mode only
 * records the pose. Leika works at the far end, turning particle hits into a flower's WaterFull
 * without touching the can's Water.
 */
#include "game/garden/LeikaParent.h"

#include <cmath>

#include "game/PlayKeys.h"
#include "game/garden/Flower1.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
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
        // The clip names are checked only when a player is set; a can without one is valid and
        // simply does not move.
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
  // The empty check comes before the draining, so the frame that uses up the water still pours:
  // 0.02 less 0.05 leaves -0.03, and the next frame hides the stream.
  if (Water <= 0) SetShown(PatricleWater, false);
  if (IsShown(PatricleWater)) Water -= 3 * dt;
  // The toggle runs before AimStream and the sound, so a stream switched on here is aimed and
  // heard in the same frame.
  if (PlayKeyDown(*this, "F")) OnLeika();
  AimStream();
  // The pouring sound follows the stream.
  if (auto* sound = object().GetComponent<AudioSource>()) {
    const bool flowing = IsShown(PatricleWater);
    if (flowing && !sound->isPlaying()) sound->Play();
    if (!flowing && sound->isPlaying()) sound->Stop();
  }
}

// Turns the emitter so that a particle launched at its speed falls on the
// point the view's centre meets within Distance: the lower of the two arcs
// through it, or the longest throw (45 degrees) toward it when it is out of
// reach. Particles keep the velocity they were launched with.
void LeikaParent::AimStream() {
  SceneObject* stream = PatricleWater.get();
  const SceneObject* eye = RayTransform.get();
  if (!stream || !eye || !stream->shownInHierarchy()) return;
  const auto* emitter = stream->GetComponent<ParticleEmitter>();
  if (!emitter) return;
  // The aiming ray skips the layers the particles ignore, or the stream would be aimed at things
  // it passes through. The range check keeps the shift within the mask's 32 bits.
  uint32_t mask = kAllLayers;
  for (int l : emitter->ignoreLayers)
    if (l >= 0 && l <= 31) mask &= ~(1u << l);
  const Vec3 from = eye->position(), look = eye->forward();
  RaycastHit hit;
  const Vec3 target = Raycast(engine(), from, look, Distance, hit, mask, emitter->hitTriggers)
                          ? hit.point
                          : from + look * Distance;
  const Vec3 origin = stream->position();
  const Vec3 d = target - origin;
  const float h = std::sqrt(d.x * d.x + d.z * d.z);
  const float v = emitter->startSpeed, g = emitter->gravity;
  // The formula below divides by h and g, so a target straight above or below, or an emitter
  // without gravity or speed, is aimed at directly.
  if (h < 1e-3f || g <= 0 || v <= 0) {
    stream->LookAt(target);
    return;
  }
  const float v2 = v * v;
  // Launch angle for a throw of speed v to a point h away and d.y up; a negative disc means out of
  // reach. With v = 5, g = 10, h = 2 and d.y = -1, disc is 725 and the angle about -0.096 rad,
  // slightly downward.
  const float disc = v2 * v2 - g * (g * h * h + 2 * d.y * v2);
  const float angle = disc >= 0 ? std::atan((v2 - std::sqrt(disc)) / (g * h)) : 0.785398f;
  const Vec3 across(d.x / h, 0, d.z / h);
  // LookAt takes a point, so the unit launch direction is added to the stream's own position.
  stream->LookAt(origin + across * std::cos(angle) + Vec3(0, std::sin(angle), 0));
}

// Mode flips at once, without waiting for the clip. An empty can still tilts and enters Mode 1,
// but shows no stream.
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
  // Accepts exactly "Flower1" to "Flower5". The length test comes first, so tag[6] exists, and
  // "Flower10" is refused.
  if (tag.size() != 7 || tag.compare(0, 6, "Flower") != 0 || tag[6] < '1' || tag[6] > '5') return;
  Flower1* f = other.GetComponent<Flower1>();
  // The limit is tested before the gain, so water can end a little over 100: 99.9 becomes 100.1.
  if (f && f->WaterFull < 100) f->WaterFull += 0.2f;
}

}  // namespace yw
