#include "game/player/CheskerColor.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"

namespace yw {

namespace {

const std::string kEarth = "Earth";

void Paint(const Handle<Material>& m, bool blocked) {
  if (auto* mat = m.get()) mat->SetColor(blocked ? kPreviewBlocked : kPreviewFree);
}

}  // namespace

void CheskerColor::Register(TypeRegistry& r) {
  r.Add<CheskerColor>()
      .Field("material", &CheskerColor::material)
      .Field("IsBlocked", &CheskerColor::IsBlocked)
      .Field("YardMin", &CheskerColor::YardMin)
      .Field("YardMax", &CheskerColor::YardMax);
}

bool CheskerColor::IgnoresTag(const std::string& tag) {
  return tag == "GR" || tag == "ParentGrass" || tag == "Kosilka" || tag == "ParentMusor" ||
         tag == "Musor" || tag == "grass";
}

void CheskerColor::SetBlocked(bool blocked) {
  touching_ = blocked;
  hidden_ = false;
  Apply();
}

void CheskerColor::Apply() {
  IsBlocked = touching_ || hidden_;
  Paint(material, IsBlocked);
}

void CheskerColor::FixedUpdate() {
  const bool hidden = BehindSomethingSolid() || OutsideYard();
  if (hidden == hidden_) return;
  hidden_ = hidden;
  Apply();
}

// Every corner of the preview's volume, turned with it, on the yard's ground.
bool CheskerColor::OutsideYard() const {
  if (!(YardMax.x > YardMin.x && YardMax.y > YardMin.y)) return false;
  const auto* box = object().GetComponent<BoxCollider>();
  const Vec3 c = box ? box->center : Vec3(0);
  const Vec3 h = box ? box->size * 0.5f : Vec3(0);
  for (const float sx : {-1.0f, 1.0f})
    for (const float sz : {-1.0f, 1.0f}) {
      const Vec3 p = object().TransformPoint(c + Vec3(sx * h.x, 0, sz * h.z));
      if (p.x < YardMin.x || p.x > YardMax.x || p.z < YardMin.y || p.z > YardMax.y) return true;
    }
  return false;
}

// Looks from the carrying player's body to the preview, level at the body's
// centre: the first solid thing in between that is not grass, a bush, the
// mower or litter hides the preview. Without a carrier it hides nothing.
bool CheskerColor::BehindSomethingSolid() {
  constexpr int kMaxLooks = 8;  // past bushes and the like on the way
  const SceneObject* carrier = object().Root();
  const auto* body = carrier ? carrier->GetComponent<CharacterBody>() : nullptr;
  if (!body || carrier == &object()) return false;
  Vec3 from = body->WorldCenter();
  const Vec3 to(object().position().x, from.y, object().position().z);
  float left = glm::length(to - from);
  if (left < 1e-3f) return false;
  const Vec3 dir = (to - from) / left;
  for (int i = 0; i < kMaxLooks; ++i) {
    RaycastHit hit;
    if (!Raycast(engine(), from, dir, left, hit)) return false;
    if (!hit.object || !IgnoresTag(hit.object->tag())) return true;
    const float past = hit.distance + 0.01f;
    from += dir * past;
    left -= past;
    if (left <= 0) return false;
  }
  return false;
}

void CheskerColor::OnTriggerStay(const TriggerContact& contact) {
  if (!contact.other || IgnoresTag(contact.other->tag())) return;
  Log::Write(contact.other->tag());
  touching_ = true;
  Apply();
}

// With two blockers inside, the first to leave frees the preview and the
// other blocks it again in the next physics step.
void CheskerColor::OnTriggerExit(const TriggerContact& contact) {
  if (!contact.other || IgnoresTag(contact.other->tag())) return;
  touching_ = false;
  Apply();
}

void CheskerRayColors::Register(TypeRegistry& r) {
  r.Add<CheskerRayColors>()
      .Field("material", &CheskerRayColors::material)
      .Field("IsBlocked", &CheskerRayColors::IsBlocked)
      .Field("TransformSpawn", &CheskerRayColors::TransformSpawn);
}

void CheskerRayColors::SetBlocked(bool blocked) {
  IsBlocked = blocked;
  Paint(material, blocked);
}

void CheskerRayColors::OnTriggerStay(const TriggerContact& contact) {
  if (!contact.other || !contact.other->CompareTag(kEarth)) return;
  SetBlocked(false);
  TransformSpawn = Handle<SceneObject>(contact.other);
}

void CheskerRayColors::OnTriggerExit(const TriggerContact& contact) {
  if (!contact.other || !contact.other->CompareTag(kEarth)) return;
  SetBlocked(true);
}

}  // namespace yw
