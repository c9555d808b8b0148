#pragma once
// The ears of the scene, usually on the player's camera. Spatial sound
// sources fade with their distance from the shown listener and pan to its
// left or right. Without a listener, spatial sources play at full volume.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AudioListener : public Component {
 public:
  static constexpr const char* kTypeName = "AudioListener";
  static void Register(TypeRegistry& r);

  void OnShown() override;
};

}  // namespace yw
