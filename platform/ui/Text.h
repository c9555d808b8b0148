#pragma once
// On-screen text.
#include "platform/ui/Widget.h"

namespace yw {

class Scrollbar;

class Text : public Widget {
 public:
  static constexpr const char* kTypeName = "Text";
  static void Register(TypeRegistry& r);

  std::string text;
  float fontSize = 28;
  Color color{1, 1, 1, 1};
  // 0 left, 1 centre, 2 right.
  int align = 1;
  // A text moved by a scrollbar is a window onto its lines: drawn from the
  // top of its box and cut at its edges, scrolled by the bar's value (1 shows
  // the first line, 0 the last); the bar's size follows the share that fits.
  Handle<Scrollbar> scrollbar;
};

}  // namespace yw
