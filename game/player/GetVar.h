#pragma once
// Swing data: what the held-item controller needs when the player boards or
// leaves a swing. Sits on the swing's root object (tagged "Swing"), which
// also carries the swing's collider and its AnimationPlayer.
#include <string>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class GetVar : public Component {
 public:
  static constexpr const char* kTypeName = "GetVar";
  static void Register(TypeRegistry& r);

  Handle<SceneObject> CameraSwing;  // the ride camera, shown while riding
  std::string ClipSwing;            // clip of the swing's AnimationPlayer played while riding
  std::string ClipIdle;             // clip played when the player gets off

  // "" when the swing's object carries an AnimationPlayer with both clips,
  // otherwise "Field: what is wrong".
  std::string Check() const;
};

}  // namespace yw
