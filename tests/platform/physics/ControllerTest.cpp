// The first-person kit: the capsule body walked with collisions, jumps and
// gravity, the movement switch, and the camera look.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/FirstPersonController.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace yw::test {
namespace {

constexpr float kFrame = 1.0f / 60;

class ControllerTest : public PhysicsTest {
 protected:
  ControllerTest() {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    player = engine.CreateObject("Player");
    camera = engine.CreateObject("Camera", player);
    camera->SetLocalPosition({0, 1.6f, 0});
    body = player->AddComponent<CharacterBody>();
    fpc = player->AddComponent<FirstPersonController>();
    fpc->camera = camera;
    look = player->AddComponent<MouseLook>();
    look->camera = camera;
    Run(0.2f);
  }
  void Run(float seconds) {
    const int n = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < n; ++i) engine.RunFrame(kFrame);
  }
  // Holds the keys for `seconds`, then lets go.
  void Hold(std::initializer_list<const char*> keys, float seconds) {
    for (auto* k : keys) engine.input().PressKey(k);
    const int n = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < n; ++i) {
      engine.RunFrame(kFrame);
      engine.input().BeginFrame();
    }
    for (auto* k : keys) engine.input().ReleaseKey(k);
    engine.input().BeginFrame();
  }
  // One press of Space, then `seconds` more; returns the highest foot level.
  float JumpAndWatch(float seconds) {
    engine.input().PressKey("Space");
    float top = player->position().y;
    const int n = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < n; ++i) {
      engine.RunFrame(kFrame);
      engine.input().BeginFrame();
      engine.input().ReleaseKey("Space");
      top = std::max(top, player->position().y);
    }
    return top;
  }
  Vec3 pos() const { return player->position(); }

  SceneObject *player, *camera;
  CharacterBody* body;
  FirstPersonController* fpc;
  MouseLook* look;
};

TEST_F(ControllerTest, StandsOnTheGroundAndWalksAtItsSpeed) {
  EXPECT_TRUE(body->isGrounded());
  EXPECT_NEAR(pos().y, 0, 0.02f);
  Hold({"W"}, 1);
  EXPECT_NEAR(pos().z, 3, 0.1f);
  EXPECT_NEAR(pos().x, 0, 1e-3f);
  EXPECT_NEAR(pos().y, 0, 0.02f);
  // Arrows walk too, and a diagonal is no faster than straight on.
  fpc->walkSpeed = 2;
  Hold({"Left", "Down"}, 1);
  EXPECT_NEAR(pos().x, -std::sqrt(2.f), 0.1f);
  EXPECT_NEAR(pos().z, 3 - std::sqrt(2.f), 0.1f);
  Hold({"D"}, 0.5f);
  EXPECT_NEAR(pos().x, 1 - std::sqrt(2.f), 0.1f);
}

TEST_F(ControllerTest, AWallStopsItAndItSlidesAlongAWallAtAnAngle) {
  Box("Wall", {0, 1, 3}, {10, 2, 0.4f});  // its face at z = 2.8
  Hold({"W"}, 2);
  EXPECT_NEAR(pos().z, 2.8f - body->radius, 0.03f);
  EXPECT_LE(pos().z, 2.8f - body->radius);
  EXPECT_NEAR(pos().x, 0, 1e-3f);
  EXPECT_NEAR(pos().y, 0, 0.02f);

  // A wall turned 45 degrees: walking north slides the player east along it.
  engine.Clear();
  Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
  BoxCollider* slanted = Box("Slanted", {0, 1, 3}, {10, 2, 0.4f});
  slanted->object().SetEulerAngles({0, -45, 0});
  player = engine.CreateObject("Player");
  body = player->AddComponent<CharacterBody>();
  fpc = player->AddComponent<FirstPersonController>();
  Run(0.2f);
  Hold({"W"}, 3);
  // Reached in 0.74 s, then carried along the wall at 3 * cos 45 m/s.
  EXPECT_NEAR(pos().x, 2.26f * 0.5f * 3, 0.1f);
  EXPECT_NEAR(pos().z - pos().x, 3 - (0.2f + body->radius) * std::sqrt(2.f), 0.05f);
  EXPECT_NEAR(pos().y, 0, 0.02f);
}

TEST_F(ControllerTest, ClimbsASmallStepButNotATallOne) {
  struct Case {
    float height;
    bool climbs;
  } cases[] = {{0.1f, true}, {0.25f, true}, {0.6f, false}, {1.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    engine.Clear();
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    Box("Step", {0, c.height / 2, 5}, {4, c.height, 6});  // from z = 2 on
    player = engine.CreateObject("Player");
    body = player->AddComponent<CharacterBody>();
    fpc = player->AddComponent<FirstPersonController>();
    Run(0.2f);
    Hold({"W"}, 1.5f);
    if (c.climbs) {
      EXPECT_GT(pos().z, 3.5f);
      EXPECT_NEAR(pos().y, c.height, 0.03f);
      EXPECT_TRUE(body->isGrounded());
    } else {
      EXPECT_NEAR(pos().z, 2 - body->radius, 0.03f);
      EXPECT_NEAR(pos().y, 0, 0.02f);
    }
  }
}

TEST_F(ControllerTest, WalksUpAGentleRampButNotASteepOne) {
  struct Case {
    float degrees;
    bool climbs;
  } cases[] = {{20, true}, {60, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    engine.Clear();
    Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    // A long plank tilted up toward +Z, its foot at z = 2 on the ground.
    const float a = glm::radians(c.degrees);
    BoxCollider* ramp = Box("Ramp", {0, 5 * std::sin(a), 2 + 5 * std::cos(a)}, {4, 0.1f, 10});
    ramp->object().SetEulerAngles({-c.degrees, 0, 0});
    player = engine.CreateObject("Player");
    body = player->AddComponent<CharacterBody>();
    fpc = player->AddComponent<FirstPersonController>();
    Run(0.2f);
    Hold({"W"}, 3);
    if (c.climbs)
      EXPECT_GT(pos().y, 1.5f);
    else
      EXPECT_LT(pos().y, body->stepOffset + 0.05f);
  }
}

TEST_F(ControllerTest, WalksDownStairsOnItsFeetAndFallsOffALedge) {
  Box("Stair1", {0, 0.15f, 3.5f}, {4, 0.3f, 1});
  Box("Stair2", {0, 0.075f, 4.5f}, {4, 0.15f, 1});  // tops 0.3 and 0.15, then the ground
  Box("Deck", {0, 0.25f, 0}, {4, 0.5f, 6});         // up to z = 3, top 0.5
  fpc->Teleport({0, 0.5f, 0});
  EXPECT_TRUE(body->isGrounded());
  Run(0.1f);
  EXPECT_NEAR(pos().y, 0.5f, 0.02f);
  // Down the stairs it stays on its feet in every frame.
  engine.input().PressKey("W");
  int airborne = 0;
  for (int i = 0; i < 120; ++i) {
    engine.RunFrame(kFrame);
    airborne += body->isGrounded() ? 0 : 1;
  }
  engine.input().ReleaseKey("W");
  EXPECT_EQ(airborne, 0);
  EXPECT_GT(pos().z, 5.5f);
  EXPECT_NEAR(pos().y, 0, 0.02f);

  // Off a 1.5 m ledge it falls, taking its time, and lands.
  Box("Ledge", {10, 0.75f, 0}, {4, 1.5f, 4});  // up to z = 2
  fpc->Teleport({10, 1.5f, 0});
  engine.input().PressKey("W");
  int falling = 0;
  for (int i = 0; i < 90; ++i) {
    engine.RunFrame(kFrame);
    if (pos().y > 0.1f && pos().y < 1.4f) ++falling;
  }
  EXPECT_GT(falling, 10);
  EXPECT_NEAR(pos().y, 0, 0.02f);
  EXPECT_TRUE(body->isGrounded());
}

TEST_F(ControllerTest, FallsWithGravityAndLands) {
  fpc->Teleport({0, 5, 0});
  EXPECT_NEAR(pos().y, 5, 1e-4f);
  EXPECT_FALSE(body->isGrounded());
  Run(0.5f);
  EXPECT_NEAR(pos().y, 5 - 0.5f * fpc->gravity * 0.25f, 0.1f);
  EXPECT_LT(fpc->verticalSpeed(), -4);
  Run(1);
  EXPECT_NEAR(pos().y, 0, 0.02f);
  EXPECT_TRUE(body->isGrounded());
  EXPECT_GT(fpc->verticalSpeed(), -2);  // not still gathering speed while standing
}

TEST_F(ControllerTest, JumpsOnlyFromTheGroundAndHitsItsHeadOnACeiling) {
  // Rises to about v^2 / 2g: 1.27 m for 5 m/s.
  const float top = JumpAndWatch(1.5f);
  EXPECT_NEAR(top, 25 / (2 * fpc->gravity), 0.08f);
  EXPECT_NEAR(pos().y, 0, 0.02f);

  // Space again in mid-air does nothing.
  engine.input().PressKey("Space");
  engine.RunFrame(kFrame);
  engine.input().BeginFrame();
  engine.input().ReleaseKey("Space");
  Run(0.2f);
  const float midAir = JumpAndWatch(1.5f);
  EXPECT_LT(midAir, top + 0.02f);

  // A jump force of 0 (carrying a load) keeps the player on the ground.
  fpc->jumpForce = 0;
  EXPECT_NEAR(JumpAndWatch(0.5f), 0, 0.02f);

  // Under a low ceiling the head stops the rise.
  fpc->jumpForce = 5;
  Box("Ceiling", {0, 2.5f, 0}, {4, 0.2f, 4});  // underside at 2.4: 0.6 of headroom
  EXPECT_NEAR(JumpAndWatch(1.5f), 2.4f - body->height, 0.03f);
  EXPECT_NEAR(pos().y, 0, 0.02f);
}

TEST_F(ControllerTest, WithMovementOffItHoldsStill) {
  fpc->movementEnabled = false;
  Hold({"W", "Space"}, 1);
  EXPECT_NEAR(glm::length(pos()), 0, 0.02f);
  fpc->Teleport({0, 3, 0});
  Run(1);
  EXPECT_NEAR(pos().y, 3, 1e-4f);
  fpc->movementEnabled = true;
  Run(1.5f);
  EXPECT_NEAR(pos().y, 0, 0.02f);
}

TEST_F(ControllerTest, MouseTurnsTheBodyAndPitchesTheCameraWithinItsLimits) {
  look->lookSensitivity = 2;
  engine.input().SetAxis("Mouse X", 45);  // 90 degrees to the right
  engine.RunFrame(kFrame);
  engine.input().BeginFrame();
  EXPECT_NEAR(look->yaw(), 90, 1e-3f);
  EXPECT_NEAR(player->forward().x, 1, 1e-4f);
  EXPECT_NEAR(camera->localEulerAngles().x, 0, 1e-3f);
  // Walking follows the body's heading.
  Hold({"W"}, 1);
  EXPECT_NEAR(pos().x, 3, 0.1f);
  EXPECT_NEAR(pos().z, 0, 1e-3f);

  // Mouse down pitches the view down (positive), clamped at the limit.
  engine.input().SetAxis("Mouse Y", -10);
  engine.RunFrame(kFrame);
  engine.input().BeginFrame();
  EXPECT_NEAR(look->pitch(), 20, 1e-3f);
  EXPECT_LT(camera->forward().y, 0);
  engine.input().SetAxis("Mouse Y", -100);
  engine.RunFrame(kFrame);
  engine.input().BeginFrame();
  EXPECT_NEAR(look->pitch(), look->maxPitch, 1e-3f);
  engine.input().SetAxis("Mouse Y", 500);
  engine.RunFrame(kFrame);
  engine.input().BeginFrame();
  EXPECT_NEAR(look->pitch(), look->minPitch, 1e-3f);
  EXPECT_NEAR(player->eulerAngles().x, 0, 1e-3f);  // the body never tilts

  // Switched off, the mouse turns nothing; the view can still be set directly.
  look->SetEnabled(false);
  engine.input().SetAxis("Mouse X", 30);
  engine.RunFrame(kFrame);
  engine.input().BeginFrame();
  EXPECT_NEAR(look->yaw(), 90, 1e-3f);
  look->SetView(-30, 10);
  EXPECT_NEAR(look->yaw(), 330, 1e-3f);
  EXPECT_NEAR(look->pitch(), 10, 1e-3f);
  look->SetEnabled(true);
  engine.input().SetAxis("Mouse X", 15);
  engine.RunFrame(kFrame);
  engine.input().BeginFrame();
  EXPECT_NEAR(look->yaw(), 0, 1e-3f);
}

TEST_F(ControllerTest, TheLookStartsFromAndKeepsAHeadingSetFromOutside) {
  player->SetEulerAngles({0, 180, 0});  // e.g. a saved pose put back
  engine.input().SetAxis("Mouse X", 5);
  engine.RunFrame(kFrame);
  engine.input().BeginFrame();
  EXPECT_NEAR(look->yaw(), 190, 1e-3f);
}

TEST_F(ControllerTest, AtGameTimeScaleZeroNothingMoves) {
  engine.SetTimeScale(0);
  Hold({"W"}, 1);
  fpc->Teleport({0, 3, 0});
  Run(1);
  EXPECT_NEAR(pos().z, 0, 1e-4f);
  EXPECT_NEAR(pos().y, 3, 1e-4f);
}

TEST(ControllerWithoutWorld, TheBodyMovesFreely) {
  Engine engine;
  SceneObject* o = engine.CreateObject("Player");
  auto* body = o->AddComponent<CharacterBody>();
  body->Move({1, 2, 3});
  EXPECT_NEAR(glm::length(o->position() - Vec3(1, 2, 3)), 0, 1e-5f);
  EXPECT_FALSE(body->isGrounded());
}

}  // namespace
}  // namespace yw::test
