#pragma once
// Removes its own object from the scene as soon as it overlaps the object
// named "House5" (a prop placed inside the house is taken away). Overlaps
// with anything else are ignored.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class destroys : public Component {
 public:
  static constexpr const char* kTypeName = "destroys";
  static void Register(TypeRegistry& r);

  // Stay is reported in every physics step of an overlap, its first included.
  void OnTriggerStay(const TriggerContact& c) override;
};

}  // namespace yw
