/*
 * Paints one colour over the shapes of an object and its whole subtree, replacing their own
 * colours. The registered property just stores the colour; Apply carries it to the shapes.
 */
#include "platform/render/Material.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Shape.h"

namespace yw {

namespace {

size_t Paint(SceneObject& o, const Color& c) {
  size_t n = 0;
  for (auto& comp : o.components())
    if (auto* s = dynamic_cast<Shape*>(comp.get())) {
      s->color = c;
      ++n;
    }
  // The walk goes on through children that have their own Material, so the last one applied wins.
  for (SceneObject* ch : o.children()) n += Paint(*ch, c);
  return n;
}

}  // namespace

void Material::Register(TypeRegistry& r) {
  r.Add<Material>().Property<Color>(
      "color", [](const Material& m) { return m.color_; },
      [](Material& m, const Color& c) { m.color_ = c; });
}

void Material::SetColor(const Color& c) {
  color_ = c;
  Apply();
}

void Material::Apply() {
  painted_ = Paint(object(), color_);
}

}  // namespace yw
