/*
 * Switches a bush between overgrown and trimmed. Start finds the overgrown child and its box
 * collider, OnDisableKust hides the one and disables the other, and Update runs the regrowth timer
 * while GoResp is set, then brings both back.
 */
#include "game/cleaning/Kust.h"

#include "game/ambience/SetVarOrvelSky.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"

namespace yw {

void Kust::Register(TypeRegistry& r) {
  r.Add<Kust>()
      .Field("boxCollider", &Kust::boxCollider)
      .Field("TimeEnable", &Kust::TimeEnable)
      .Field("Trav1", &Kust::Trav1)
      .Field("GoResp", &Kust::GoResp)
      .Field("setVarOrvelSky", &Kust::setVarOrvelSky, Required)
      .Property<float>(
          "Tm", [](const Kust& k) { return k.Tm; }, [](Kust& k, const float& v) { k.Tm = v; })
      .Op("OnDisableKust", &Kust::OnDisableKust);
}

void Kust::Start() {
  const auto& children = object().children();
  if (children.empty()) {
    Log::Write("Kust \"" + object().Path() + "\": no overgrown part (child 0) to trim");
    return;
  }
  Trav1 = children[0];
  // The collider is taken from the child, not from the bush's own object.
  boxCollider = Trav1->GetComponent<BoxCollider>();
  if (auto* box = boxCollider.get())
    box->isTrigger = true;  // the player's ray finds it; it stops nothing
  else
    Log::Write("Kust \"" + object().Path() + "\": the overgrown part \"" + Trav1->name() +
               "\" has no BoxCollider");
}

void Kust::OnDisableKust() {
  GoResp = true;
  if (auto* box = boxCollider.get()) box->SetEnabled(false);
  SetShown(Trav1, false);
}

void Kust::Update() {
  if (!GoResp) return;
  // A bush without a clock regrows at rate 1. At rate 4 the default 120 passes in 30 s of game
  // time.
  const float rate = setVarOrvelSky ? setVarOrvelSky->SpeedTime : 1.0f;
  Tm += time().deltaTime * rate;
  if (TimeEnable <= Tm) {
    if (auto* box = boxCollider.get()) box->SetEnabled(true);
    SetShown(Trav1, true);
    Tm = 0;
    GoResp = false;
  }
}

}  // namespace yw
