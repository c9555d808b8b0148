#include "game/ambience/TransitionLight.h"

#include <gtest/gtest.h>

#include "game/ambience/DisableTime.h"
#include "platform/core/Engine.h"

namespace yw {
namespace {

float AngleBetween(const Quat& a, const Quat& b) {
  return glm::degrees(glm::angle(glm::inverse(a) * b));
}

TEST(TransitionLight, TurnsATenthOfADegreePerSecondAboutItsOwnXAxis) {
  Engine engine;
  SceneObject* sun = engine.CreateObject("Sun");
  const Quat start = QuatFromEuler(Vec3(30, 45, 0));
  sun->SetLocalRotation(start);
  sun->AddComponent<TransitionLight>();
  for (int i = 0; i < 100; ++i) engine.RunFrame(0.1f);  // 10 s
  const Quat turned = sun->localRotation();
  EXPECT_NEAR(AngleBetween(start, turned), 1.0f, 1e-3f);
  // The turn is about the object's own x axis: that axis keeps its direction.
  const Vec3 axisBefore = start * Vec3(1, 0, 0), axisAfter = turned * Vec3(1, 0, 0);
  EXPECT_NEAR(glm::length(axisBefore - axisAfter), 0, 1e-4f);

  engine.SetTimeScale(0);
  for (int i = 0; i < 10; ++i) engine.RunFrame(1.0f);
  EXPECT_NEAR(AngleBetween(turned, sun->localRotation()), 0, 1e-4f);
}

TEST(DisableTime, HidesItsObjectAfterTheTimeShownAndCountsOnlyWhileShown) {
  Engine engine;
  SceneObject* note = engine.CreateObject("Note");
  auto* d = note->AddComponent<DisableTime>();
  d->TimeDisable = 2;
  engine.RunFrame(0.5f);
  engine.RunFrame(0.5f);
  EXPECT_TRUE(note->activeSelf());
  // Hidden by someone else: the count pauses and resumes where it stopped.
  note->SetActive(false);
  engine.RunFrame(5.0f);
  note->SetActive(true);
  engine.RunFrame(0.5f);
  EXPECT_TRUE(note->activeSelf());
  engine.RunFrame(0.5f);
  EXPECT_FALSE(note->activeSelf());
  // Hidden by itself: the next showing starts again from 0.
  EXPECT_EQ(d->elapsed(), 0);
  note->SetActive(true);
  engine.RunFrame(1.5f);
  EXPECT_TRUE(note->activeSelf());
  engine.RunFrame(0.5f);
  EXPECT_FALSE(note->activeSelf());
}

}  // namespace
}  // namespace yw
