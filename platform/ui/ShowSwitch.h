#pragma once
// Shows or hides its own object when told: the operations button handlers
// use to open and close panels and to swap on/off indicators.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class ShowSwitch : public Component {
 public:
  static constexpr const char* kTypeName = "ShowSwitch";
  static void Register(TypeRegistry& r);

  void Show();
  void Hide();
  void Toggle();
};

}  // namespace yw
