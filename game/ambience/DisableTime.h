#pragma once
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

// Hides its object `TimeDisable` seconds after it was shown. The count runs
// only while shown; it restarts from 0 after this component hid the object.
class DisableTime : public Component {
 public:
  static constexpr const char* kTypeName = "DisableTime";
  static void Register(TypeRegistry& r);

  float TimeDisable = 3;

  float elapsed() const { return tm; }
  void Update() override;

 private:
  float tm = 0;
};

}  // namespace yw
