/*
 * Switches a grass patch between grown and cleared. Start looks up the collider and the three
 * grass children, OnDisableGR hides them and sets GoResp, and Update counts Tm up only while that
 * flag is set, then restores everything and resets both.
 */
#include "game/cleaning/GR.h"

#include "game/ambience/SetVarOrvelSky.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/SphereCollider.h"

namespace yw {

void GR::Register(TypeRegistry& r) {
  r.Add<GR>()
      .Field("sphereCollider", &GR::sphereCollider)
      .Field("TimeEnable", &GR::TimeEnable)
      .Field("Trav1", &GR::Trav1)
      .Field("Trav2", &GR::Trav2)
      .Field("Trav3", &GR::Trav3)
      .Field("GoResp", &GR::GoResp)
      .Field("setVarOrvelSky", &GR::setVarOrvelSky, Required)
      .Property<float>(
          "Tm", [](const GR& g) { return g.Tm; }, [](GR& g, const float& v) { g.Tm = v; })
      .Op("OnDisableGR", &GR::OnDisableGR);
}

void GR::Start() {
  sphereCollider = object().GetComponent<SphereCollider>();
  if (!sphereCollider)
    Log::Write("GR \"" + object().Path() + "\": no SphereCollider, the mower cannot reach it");
  const auto& children = object().children();
  Handle<SceneObject>* parts[] = {&Trav1, &Trav2, &Trav3};
  // Missing children become null handles, replacing whatever the fields held before Start.
  for (size_t i = 0; i < 3; ++i) *parts[i] = i < children.size() ? children[i] : nullptr;
  if (children.size() < 3)
    Log::Write("GR \"" + object().Path() + "\": expected 3 grass children, found " +
               std::to_string(children.size()));
}

// Tm is left alone, so a second call during regrowth does not restart the wait.
void GR::OnDisableGR() {
  GoResp = true;
  if (auto* s = sphereCollider.get()) s->SetEnabled(false);
  SetShown(Trav1, false);
  SetShown(Trav2, false);
  SetShown(Trav3, false);
}

void GR::Update() {
  if (!GoResp) return;
  // Without a clock the patch regrows at rate 1. At rate 3 the default 90 is reached after 30 s of
  // game time.
  const float rate = setVarOrvelSky ? setVarOrvelSky->SpeedTime : 1.0f;
  Tm += time().deltaTime * rate;
  if (TimeEnable <= Tm) {
    if (auto* s = sphereCollider.get()) s->SetEnabled(true);
    SetShown(Trav1, true);
    SetShown(Trav2, true);
    SetShown(Trav3, true);
    Tm = 0;
    GoResp = false;
  }
}

}  // namespace yw
