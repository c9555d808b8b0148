#pragma once
// A material: one colour worn by every shape of an object and its children,
// changeable while the game runs (the placement previews turn green or red).
// SetColor repaints the shapes at once; an alpha below 1 draws them
// see-through. The scene's colour is applied when the material is created,
// and again to shapes added below it later (a copy, a new child) when shown.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Material : public Component {
 public:
  static constexpr const char* kTypeName = "Material";
  static void Register(TypeRegistry& r);

  void SetColor(const Color& c);
  const Color& color() const { return color_; }
  // How many shapes the last repaint reached (for tests and the log).
  size_t shapeCount() const { return painted_; }

  void OnCreated() override { Apply(); }
  void OnShown() override { Apply(); }

 private:
  void Apply();
  Color color_{1, 1, 1, 1};
  size_t painted_ = 0;
};

}  // namespace yw
