/*
 * Turns objects away from the camera's position and sizes gauges in the world. SetFill measures
 * the full bar on first use and derives later sizes from that measurement, not from the shrunken
 * shape.
 */
#include "platform/render/Billboard.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Shape.h"

namespace yw {

void Billboard::Register(TypeRegistry& r) {
  r.Add<Billboard>().Field("target", &Billboard::target).Field("keepSize", &Billboard::keepSize);
}

void Billboard::Face() {
  SceneObject* cam = target.get();
  if (!cam) cam = engine().FindWithTag("MainCamera");
  SceneObject& self = object();
  // Runs before the camera test, so the size holds without a camera. A parent scale of 0.5 gives a
  // local scale of 2; an axis near zero gets 1 instead of a division by zero.
  if (keepSize) {
    const SceneObject* parent = self.parent();
    const Vec3 s = parent ? parent->lossyScale() : Vec3(1);
    auto inv = [](float v) { return std::fabs(v) > 1e-6f ? 1.0f / v : 1.0f; };
    self.SetLocalScale(Vec3(inv(s.x), inv(s.y), inv(s.z)));
  }
  if (!cam) return;
  Vec3 dir = self.position() - cam->position();
  if (glm::dot(dir, dir) < 1e-10f) return;
  dir = glm::normalize(dir);
  // Straight above or below: any yaw will do; keep the current one.
  if (std::fabs(dir.y) > 0.9999f) return;
  self.LookAt(self.position() + dir);
}

void FillBar::Register(TypeRegistry& r) {
  r.Add<FillBar>()
      .Field("fill", &FillBar::fill)
      .Property<float>(
          "fillAmount", [](const FillBar& b) { return b.amount_; },
          [](FillBar& b, const float& f) { b.amount_ = std::clamp(f, 0.0f, 1.0f); });
}

void FillBar::OnCreated() {
  SetFill(amount_);
}

void FillBar::SetFill(float f) {
  amount_ = std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 0.0f;
  Shape* s = fill.get();
  if (!s) return;
  // Must be read before size.x is overwritten below. With size.x 2 and center.x 0 the left edge is
  // -1; an amount of 0.25 then gives size 0.5 and centre -0.75.
  if (width_ < 0) {
    width_ = s->size.x;
    left_ = s->center.x - width_ / 2;
  }
  s->size.x = width_ * amount_;
  s->center.x = left_ + s->size.x / 2;
}

}  // namespace yw
