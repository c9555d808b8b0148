#pragma once
// Fades its sound source in from silence each time its object is shown:
// `SpeedVolime` volume a second up to `MaxVolime` (the last step may pass it
// slightly), after which the volume is left alone.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class AudioSource;

class AddVolimeLerp : public Component {
 public:
  static constexpr const char* kTypeName = "AddVolimeLerp";
  static void Register(TypeRegistry& r);

  Handle<AudioSource> audioSource;
  float MaxVolime = 1;
  float SpeedVolime = 0.5f;

  void Start() override { volime = 0; }
  void OnShown() override { volime = 0; }
  void OnHidden() override { volime = 0; }
  void Update() override;

 private:
  float volime = 0;
};

}  // namespace yw
