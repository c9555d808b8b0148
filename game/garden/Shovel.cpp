/*
 * Digs plots, lays them out and places the shovel's marker. The trigger callbacks keep lastGird up
 * to date; OnUseShovel freezes the player and schedules Invoke_SpawnEarth, which lifts the freeze
 * and swaps the plot for a bed. The two halves must stay paired, since the second is what gives
 * movement and look back. Girds and GridPos share no state with Shovel.
 */
#include "game/garden/Shovel.h"

#include <cmath>

#include "game/PlayKeys.h"
#include "game/StoredKeys.h"
#include "game/player/Training.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/FirstPersonController.h"

namespace yw {

namespace {
const Tag kPlot("Gird");
}  // namespace

void Shovel::Register(TypeRegistry& r) {
  r.Add<Shovel>()
      .Field("PrefabEarth", &Shovel::PrefabEarth, Required)
      .Field("DistanceRay", &Shovel::DistanceRay)
      .Field("lastGird", &Shovel::lastGird)
      .Field("cameraLook", &Shovel::cameraLook)
      .Field("movement", &Shovel::movement)
      .Field("_animation", &Shovel::_animation)
      .Field("clip", &Shovel::clip)
      .Op("OnUseShovel", &Shovel::OnUseShovel)
      .Op("Invoke_SpawnEarth", &Shovel::Invoke_SpawnEarth)
      .Validate([](const Shovel& s) -> std::string {
        if (auto* a = s._animation.get(); a && !a->FindClip(s.clip))
          return "clip: the AnimationPlayer has no clip named \"" + s.clip + "\"";
        return {};
      });
}

void Shovel::Update() {
  if (PlayKeyDown(*this, "F")) OnUseShovel();
}

// Set again on each contact report, so with several plots under the blade the last one reported
// wins.
void Shovel::OnTriggerStay(const TriggerContact& contact) {
  if (contact.other && contact.other->CompareTag(kPlot))
    lastGird = Handle<SceneObject>(contact.other);
}

// Leaving any plot clears the handle, even if another is still touched; that one's next
// OnTriggerStay sets it again.
void Shovel::OnTriggerExit(const TriggerContact& contact) {
  if (contact.other && contact.other->CompareTag(kPlot)) lastGird.reset();
}

void Shovel::OnUseShovel() {
  if (AnimationPlayer* anim = _animation.get()) {
    anim->SetClip(clip);
    anim->Play();
  }
  if (auto* sound = object().GetComponent<AudioSource>()) sound->Play();
  if (auto* fpc = movement.get()) fpc->movementEnabled = false;
  if (auto* look = cameraLook.get()) look->SetEnabled(false);
  engine().scheduler().Invoke(this, "Invoke_SpawnEarth", kDigSeconds,
                              [this] { Invoke_SpawnEarth(); });
}

void Shovel::Invoke_SpawnEarth() {
  // Control comes back before the early returns below, or a dig that finds no plot would leave the
  // player frozen.
  if (auto* fpc = movement.get()) fpc->movementEnabled = true;
  if (auto* look = cameraLook.get()) look->SetEnabled(true);
  // The plot is read now, not at the key press, so the dig takes what is under the blade when the
  // motion ends.
  SceneObject* plot = lastGird.get();
  if (!plot || plot->removalPending()) return;  // dug in vain
  SceneObject* prefab = PrefabEarth.get();
  if (!prefab) {
    Log::Write("Shovel: PrefabEarth is gone; the plot stays undug");
    return;
  }
  const Vec3 at = plot->position();
  plot->SetShown(false);
  // The bed takes the plot's position but the prefab's rotation, and is shown explicitly in case
  // the prefab is itself hidden.
  engine().Instantiate(*prefab, at, prefab->rotation())->SetShown(true);
  // The plot is hidden, not removed, so its handle would stay valid; clearing it keeps the next
  // dig from reusing it.
  lastGird.reset();
  Training::Prompt(engine(), 12);
}

// The limit check takes negative counts as 0 and multiplies in long long, so huge counts cannot
// overflow past it: 100 by 100 passes, 101 by 100 is refused.
void Girds::Register(TypeRegistry& r) {
  r.Add<Girds>()
      .Field("GirdPref", &Girds::GirdPref)
      .Field("CountX", &Girds::CountX)
      .Field("CountZ", &Girds::CountZ)
      .Field("StPosZ", &Girds::StPosZ)
      .Field("StPosX", &Girds::StPosX)
      .Validate([](const Girds& g) -> std::string {
        // A field is laid out in one go at the start: keep it to a garden's size.
        if (static_cast<long long>(std::max(g.CountX, 0)) * std::max(g.CountZ, 0) > 10000)
          return "CountX, CountZ: at most 10000 plots";
        return {};
      });
}

// StPosX and StPosZ serve as the running position, so after the layout they no longer hold the
// values loaded from the scene.
void Girds::Start() {
  SceneObject* prefab = GirdPref.get();
  for (int x = 0; x < CountX; ++x) {
    for (int z = 0; z < CountZ; ++z) {
      if (prefab)
        engine()
            .Instantiate(*prefab, Vec3(StPosX, 0.003f, StPosZ), prefab->rotation())
            ->SetShown(true);
      StPosZ += 0.6f;
    }
    StPosZ = 32.6f;
    StPosX += 0.6f;
  }
  if (!prefab && CountX > 0 && CountZ > 0) Log::Write("Girds: no GirdPref; no plots laid out");
}

void GridPos::Register(TypeRegistry& r) {
  r.Add<GridPos>().Field("Lopata", &GridPos::Lopata).Field("Marker", &GridPos::Marker);
}

void GridPos::Update() {
  const SceneObject* shovel = Lopata.get();
  // Done before the return, so the marker also hides when the shovel no longer exists.
  SetShown(Marker, shovel && shovel->shownInHierarchy());
  if (!shovel) return;
  const Vec3 p = shovel->position();
  // Floor rounds down for negative values too: x = 2.9 gives 2.6, and x = -0.2 gives -0.4.
  object().SetPosition(Vec3(std::floor(p.x) + 0.6f, 0.003f, std::floor(p.z) + 0.6f));
  object().SetRotation(Quat(1, 0, 0, 0));
}

}  // namespace yw
