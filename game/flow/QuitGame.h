#pragma once
// The menu's quit button: ends the program as a player closing it would (the
// store is committed and closed on the way out).
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class QuitGame : public Component {
 public:
  static constexpr const char* kTypeName = "QuitGame";
  static void Register(TypeRegistry& r);
  void Quit();
};

}  // namespace yw
