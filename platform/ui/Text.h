#pragma once
// On-screen text.
#include "platform/ui/Widget.h"

namespace yw {

class Text : public Widget {
 public:
  static constexpr const char* kTypeName = "Text";
  static void Register(TypeRegistry& r);

  std::string text;
  float fontSize = 28;
  Color color{1, 1, 1, 1};
  // 0 left, 1 centre, 2 right.
  int align = 1;
};

}  // namespace yw
