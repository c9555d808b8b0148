#include "game/ambience/TransitionLight.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/session/GameSession.h"
#include "game/StoredKeys.h"
#include "game/ambience/DisableTime.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Shape.h"
#include "platform/store/SettingsStore.h"
#include "tests/app/ShippedGame.h"

namespace yw {
namespace {

using test::ShippedGame;
using test::TestFolder;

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

// The renderer learns from the rig which object carries the sun and whether
// the player wants shadows; it reads no stored key and no game type itself.
TEST(TransitionLight, NamesTheSunWhileShownAndFollowsTheStoredShadowsSetting) {
  Engine engine;
  SettingsStore store;
  engine.SetService<SettingsStore>(&store);
  SceneObject* rig = engine.CreateObject("SunRig");
  rig->AddComponent<TransitionLight>();
  EXPECT_EQ(engine.renderSettings().sunRig, rig);
  EXPECT_TRUE(engine.renderSettings().shadows());

  stored::Set(&store, keys::Shad, true);  // the settings panel switched shadows off
  engine.RunFrame(0.02f);
  EXPECT_FALSE(engine.renderSettings().shadows());
  stored::Set(&store, keys::Shad, false);
  engine.RunFrame(0.02f);
  EXPECT_TRUE(engine.renderSettings().shadows());
  // A value the settings never write (a foreign or hand-edited store) changes nothing.
  stored::Set(&store, keys::IntKey{"Shad", 0}, 2);
  engine.RunFrame(0.02f);
  EXPECT_TRUE(engine.renderSettings().shadows());
  engine.renderSettings().shadowQuality = ShadowQuality::Disable;
  engine.RunFrame(0.02f);
  EXPECT_FALSE(engine.renderSettings().shadows());

  rig->SetShown(false);
  EXPECT_EQ(engine.renderSettings().sunRig, nullptr);
  rig->SetShown(true);
  EXPECT_EQ(engine.renderSettings().sunRig, rig);
  engine.Destroy(rig);
  EXPECT_EQ(engine.renderSettings().sunRig, nullptr);
}

// The game scene's sun sits under the turning rig. Whatever angle the rig has
// reached (a full turn takes an hour of play, days and nights alike), the sun
// must stay well above the horizon, or the yard loses its daylight mid-day.
TEST(TransitionLight, TheGameScenesSunStaysUpThroughAWholeTurn) {
  Log::SetEcho(false);
  const TestFolder dir("sun");
  {
    GameSession session(ShippedGame("GameScene", dir));
    std::string err;
    ASSERT_TRUE(session.Start(err)) << err;
    Component* rig = session.engine().FindComponentByType("TransitionLight");
    ASSERT_NE(rig, nullptr);
    const Light* sun = rig->object().GetComponentInChildren<Light>();
    ASSERT_NE(sun, nullptr) << "no light on or under the turning rig";
    SceneObject& rigObject = rig->object();
    const Quat start = rigObject.localRotation();
    float lowest = 90, highest = -90;
    for (int deg = 0; deg < 360; deg += 5) {
      rigObject.SetLocalRotation(start * glm::angleAxis(glm::radians(float(deg)), Vec3(1, 0, 0)));
      const Vec3 toSun = -sun->object().forward();
      const float elevation = glm::degrees(std::asin(glm::clamp(toSun.y, -1.0f, 1.0f)));
      lowest = std::min(lowest, elevation);
      highest = std::max(highest, elevation);
    }
    EXPECT_GT(lowest, 15);
    EXPECT_LT(highest, 80);  // and never straight overhead, so shadows keep a direction
    session.Shutdown();
  }
  Log::SetEcho(true);
}

TEST(DisableTime, HidesItsObjectAfterTheTimeShownAndCountsOnlyWhileShown) {
  Engine engine;
  SceneObject* note = engine.CreateObject("Note");
  auto* d = note->AddComponent<DisableTime>();
  d->TimeDisable = 2;
  engine.RunFrame(0.5f);
  engine.RunFrame(0.5f);
  EXPECT_TRUE(note->shownSelf());
  // Hidden by someone else: the count pauses and resumes where it stopped.
  note->SetShown(false);
  engine.RunFrame(5.0f);
  note->SetShown(true);
  engine.RunFrame(0.5f);
  EXPECT_TRUE(note->shownSelf());
  engine.RunFrame(0.5f);
  EXPECT_FALSE(note->shownSelf());
  // Hidden by itself: the next showing starts again from 0.
  EXPECT_EQ(d->elapsed(), 0);
  note->SetShown(true);
  engine.RunFrame(1.5f);
  EXPECT_TRUE(note->shownSelf());
  engine.RunFrame(0.5f);
  EXPECT_FALSE(note->shownSelf());
}

}  // namespace
}  // namespace yw
