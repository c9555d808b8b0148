#include "game/player/CheskerColor.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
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
      .Field("IsBlocked", &CheskerColor::IsBlocked);
}

bool CheskerColor::IgnoresTag(const std::string& tag) {
  return tag == "GR" || tag == "ParentGrass" || tag == "Kosilka" || tag == "ParentMusor" ||
         tag == "Musor" || tag == "grass";
}

void CheskerColor::SetBlocked(bool blocked) {
  IsBlocked = blocked;
  Paint(material, blocked);
}

void CheskerColor::OnTriggerStay(const TriggerContact& contact) {
  if (!contact.other || IgnoresTag(contact.other->tag())) return;
  Log::Write(contact.other->tag());
  SetBlocked(true);
}

// With two blockers inside, the first to leave frees the preview and the
// other blocks it again in the next physics step.
void CheskerColor::OnTriggerExit(const TriggerContact& contact) {
  if (!contact.other || IgnoresTag(contact.other->tag())) return;
  SetBlocked(false);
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
