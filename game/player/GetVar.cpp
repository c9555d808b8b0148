/*
 * Registers a swing's ride data and checks its two clip names against the AnimationPlayer on the
 * same object. Check serves as the type's validator and reports only the first problem.
 */
#include "game/player/GetVar.h"

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/SceneObject.h"

namespace yw {

void GetVar::Register(TypeRegistry& r) {
  r.Add<GetVar>()
      .Field("CameraSwing", &GetVar::CameraSwing, Required)
      .Field("ClipSwing", &GetVar::ClipSwing)
      .Field("ClipIdle", &GetVar::ClipIdle)
      .Validate([](const GetVar& g) { return g.Check(); });
}

std::string GetVar::Check() const {
  const auto* anim = object().GetComponent<AnimationPlayer>();
  // Tested first because both clip lookups below go through this pointer.
  if (!anim) return "ClipSwing: the swing's object has no AnimationPlayer";
  if (!anim->FindClip(ClipSwing))
    return "ClipSwing: the swing's AnimationPlayer has no clip named \"" + ClipSwing + "\"";
  if (!anim->FindClip(ClipIdle))
    return "ClipIdle: the swing's AnimationPlayer has no clip named \"" + ClipIdle + "\"";
  return {};
}

}  // namespace yw
