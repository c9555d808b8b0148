/*
 * Lists the fields that scene files may set on the render components and the checks on their
 * values. The scene loader looks components up by these registrations, refuses a field not listed
 * here, and runs the validators once the fields are set.
 */
#include "platform/render/RenderTypes.h"

#include "platform/render/Billboard.h"
#include "platform/render/Material.h"
#include "platform/render/Shape.h"
#include "platform/render/SpriteRenderer.h"

namespace yw {

void Shape::Register(TypeRegistry& r) {
  r.Add<Shape>()
      .Field("kind", &Shape::kind)
      .Field("size", &Shape::size)
      .Field("center", &Shape::center)
      .Field("color", &Shape::color)
      .Field("castShadows", &Shape::castShadows)
      .Field("emissive", &Shape::emissive)
      .Validate([](const Shape& s) {
        // The field is a plain int, so the enum does not limit what a file can give: 5 reads as a
        // valid integer and is refused here. The "field: message" form lets the loader name the
        // field.
        return s.kind < Shape::Box || s.kind > Shape::Plane
                   ? std::string("kind: must be 0 box, 1 sphere, 2 cylinder, 3 capsule or 4 plane")
                   : std::string();
      });
}

void Camera::Register(TypeRegistry& r) {
  r.Add<Camera>()
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip)
      .Field("depth", &Camera::depth);
}

void Light::Register(TypeRegistry& r) {
  r.Add<Light>()
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("shadows", &Light::shadows);
}

void SpriteRenderer::Register(TypeRegistry& r) {
  r.Add<SpriteRenderer>()
      .Field("color", &SpriteRenderer::color)
      .Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit)
      .Validate([](const SpriteRenderer& s) {
        return s.pixelsPerUnit > 0 ? std::string() : std::string("pixelsPerUnit: must be above 0");
      });
}

// A type left out here is unknown to the scene loader, which refuses a file that uses it.
void RegisterRenderTypes(TypeRegistry& r) {
  Shape::Register(r);
  Camera::Register(r);
  Light::Register(r);
  Material::Register(r);
  Billboard::Register(r);
  FillBar::Register(r);
  SpriteRenderer::Register(r);
}

}  // namespace yw
