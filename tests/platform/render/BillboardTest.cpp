// Billboards turn to the camera (keeping their size on a scaled parent) and
// world gauges shrink from the right.
#include "platform/render/Billboard.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Shape.h"

namespace yw {
namespace {

TEST(BillboardTest, FacesAwayFromTheCameraWithTheWorldUpAndKeepsItsSize) {
  Engine engine;
  SceneObject* cam = engine.CreateObject("Camera");
  cam->SetTag("MainCamera");
  cam->SetPosition(Vec3(0, 1.6f, 0));
  SceneObject* flower = engine.CreateObject("Flower");
  flower->SetPosition(Vec3(3, 0, 4));
  flower->SetLocalScale(Vec3(0.25f));
  SceneObject* gauges = engine.CreateObject("Gauges", flower);
  gauges->SetLocalPosition(Vec3(0, 2, 0));
  auto* b = gauges->AddComponent<Billboard>();
  b->keepSize = true;
  engine.RunFrame(1.0f / 60);
  const Vec3 want = glm::normalize(gauges->position() - cam->position());
  EXPECT_LT(glm::length(gauges->forward() - want), 1e-4f);
  EXPECT_GT(gauges->up().y, 0.9f);
  EXPECT_LT(glm::length(gauges->lossyScale() - Vec3(1)), 1e-4f);
  // A camera set on the billboard wins over the tagged one.
  SceneObject* other = engine.CreateObject("Other");
  other->SetPosition(Vec3(3, 0.5f, 10));
  b->target = other;
  b->Face();
  EXPECT_LT(glm::length(gauges->forward() - glm::normalize(gauges->position() - other->position())),
            1e-4f);
}

TEST(BillboardTest, AFillBarShrinksFromTheRightAndClamps) {
  Engine engine;
  SceneObject* bar = engine.CreateObject("Bar");
  auto* fill = engine.CreateObject("Fill", bar)->AddComponent<Shape>();
  fill->size = Vec3(0.5f, 0.05f, 0.01f);
  auto* fb = bar->AddComponent<FillBar>();
  fb->fill = fill;
  fb->SetFill(0.5f);
  EXPECT_FLOAT_EQ(fill->size.x, 0.25f);
  EXPECT_FLOAT_EQ(fill->center.x, -0.125f);  // the left edge stays at -0.25
  fb->SetFill(1.7f);
  EXPECT_FLOAT_EQ(fb->fillAmount(), 1);
  EXPECT_FLOAT_EQ(fill->size.x, 0.5f);
  fb->SetFill(-3);
  EXPECT_FLOAT_EQ(fill->size.x, 0);
  fb->SetFill(NAN);
  EXPECT_FLOAT_EQ(fb->fillAmount(), 0);
}

}  // namespace
}  // namespace yw
