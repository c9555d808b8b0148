#include "game/player/Player.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/FirstPersonController.h"

namespace yw {
namespace {

class PlayerHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }
  SceneObject* MakePlayer(const char* name) {
    SceneObject* o = engine.CreateObject(name);
    o->AddComponent<MouseLook>();
    o->AddComponent<Player>();
    return o;
  }
  Engine engine;
};

TEST_F(PlayerHandleTest, ASecondPlayerInTheSceneRemovesItself) {
  SceneObject* first = MakePlayer("Player");
  // Made outside a frame, the second one is removed (and freed) at once: only
  // look it up by name, never through the pointer.
  MakePlayer("Player2");
  engine.RunFrame(0.02f);
  EXPECT_EQ(&Player::Instance(), first->GetComponent<Player>());
  EXPECT_FALSE(first->removed());
  EXPECT_EQ(engine.Find("Player2"), nullptr);
}

TEST_F(PlayerHandleTest, TheHandleSwitchesOnlyTheCameraLook) {
  SceneObject* o = MakePlayer("Player");
  auto* fpc = o->AddComponent<FirstPersonController>();
  auto* look = o->GetComponent<MouseLook>();
  engine.RunFrame(0.02f);
  Player::Instance().EnableCameraLook(false);
  EXPECT_FALSE(look->enabled());
  EXPECT_TRUE(fpc->enabled());
  EXPECT_TRUE(o->shownSelf());
  EXPECT_TRUE(o->GetComponent<Player>()->enabled());
  Player::Instance().EnableCameraLook(true);
  EXPECT_TRUE(look->enabled());
}

TEST_F(PlayerHandleTest, WithoutAPlayerAStandInAnswersAndTheNextPlayerTakesOver) {
  // No player in any scene: the stand-in does nothing, and does not fail.
  Player& standIn = Player::Instance();
  standIn.EnableCameraLook(false);
  standIn.EnableCameraLook(true);
  EXPECT_EQ(&Player::Instance(), &standIn);

  // A game scene's player registers over the stand-in instead of removing itself.
  SceneObject* o = MakePlayer("Player");
  engine.RunFrame(0.02f);
  EXPECT_FALSE(o->removed());
  EXPECT_EQ(&Player::Instance(), o->GetComponent<Player>());

  // Once its scene is gone the registration counts as absent again.
  engine.Clear();
  EXPECT_EQ(&Player::Instance(), &standIn);
  SceneObject* next = MakePlayer("Player");
  engine.RunFrame(0.02f);
  EXPECT_FALSE(next->removed());
  EXPECT_EQ(&Player::Instance(), next->GetComponent<Player>());
}

}  // namespace
}  // namespace yw
