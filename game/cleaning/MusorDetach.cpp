/*
 * Hides a raked litter item and brings it back after enough night-time play. Start finds the item
 * and its collider, OnDisableMusor sets GoResp and hides the item, and Update adds to Tm during
 * the night hours until TimeEnable is reached.
 */
#include "game/cleaning/MusorDetach.h"

#include "game/ambience/SetVarOrvelSky.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"

namespace yw {

void MusorDetach::Register(TypeRegistry& r) {
  r.Add<MusorDetach>()
      .Field("meshCollider", &MusorDetach::meshCollider)
      .Field("boxCollider", &MusorDetach::boxCollider)
      .Field("TimeEnable", &MusorDetach::TimeEnable)
      .Field("Trav1", &MusorDetach::Trav1)
      .Field("GoResp", &MusorDetach::GoResp)
      .Field("setVarOrvelSky", &MusorDetach::setVarOrvelSky, Required)
      .Property<float>(
          "Tm", [](const MusorDetach& m) { return m.Tm; },
          [](MusorDetach& m, const float& v) { m.Tm = v; })
      .Op("OnDisableMusor", &MusorDetach::OnDisableMusor);
}

void MusorDetach::Start() {
  const auto& children = object().children();
  if (children.empty()) {
    Log::Write("MusorDetach \"" + object().Path() + "\": no litter item (child 0)");
    return;
  }
  Trav1 = children[0];
  // A mesh collider takes precedence; the box collider is looked up only when there is none.
  if (auto* mesh = Trav1->GetComponent<MeshCollider>())
    meshCollider = mesh;
  else
    boxCollider = Trav1->GetComponent<BoxCollider>();
  if (!meshCollider && !boxCollider)
    Log::Write("MusorDetach \"" + object().Path() + "\": the litter item \"" + Trav1->name() +
               "\" has neither a MeshCollider nor a BoxCollider");
}

void MusorDetach::SwitchColliders(bool on) {
  if (auto* m = meshCollider.get()) m->SetEnabled(on);
  if (auto* b = boxCollider.get()) b->SetEnabled(on);
}

void MusorDetach::OnDisableMusor() {
  GoResp = true;
  SwitchColliders(false);
  SetShown(Trav1, false);
}

void MusorDetach::Update() {
  // Without a clock the hour is unknown, so a raked item stays hidden.
  if (!GoResp || !setVarOrvelSky) return;
  const float hour = setVarOrvelSky->Minutes;
  // Hours 7 to 21 inclusive only pause the wait, as Tm is kept: with TimeEnable 3, 2 s gathered
  // before 7 leave 1 s for the next night.
  if (!(hour < 7 || hour > 21)) return;
  Tm += time().deltaTime;  // play time, not scaled by the clock's rate
  if (TimeEnable <= Tm) {
    SwitchColliders(true);
    SetShown(Trav1, true);
    Tm = 0;
    GoResp = false;
  }
}

}  // namespace yw
