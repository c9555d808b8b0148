#pragma once
// Removes its own object from the scene as soon as it overlaps the object
// named "House5" (a prop placed inside the house is taken away).
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class destroys : public Component {
 public:
  static constexpr const char* kTypeName = "destroys";
  static void Register(TypeRegistry& r);

  // The first step of an overlap reports Enter only, so both are watched.
  void OnTriggerEnter(const TriggerContact& c) override { Check(c); }
  void OnTriggerStay(const TriggerContact& c) override { Check(c); }

 private:
  void Check(const TriggerContact& c);
};

}  // namespace yw
