#pragma once
// The display label of a designer setting. The registry keeps it with the
// field (TypeBuilder::Label), where scene tools and runner reports read it.
#include <string>

namespace yw {

class LabelAttribute {
 public:
  LabelAttribute() = default;
  explicit LabelAttribute(std::string label) : name(std::move(label)) {}
  const std::string& Name() const { return name; }

  std::string name;
};

}  // namespace yw
