// The demo scene's view: which camera draws, which listener hears, and what
// the player can do in each view, played on the shipped scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/session/GameSession.h"
#include "game/flow/DemoView.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/render/Shape.h"

namespace yw {
namespace {

namespace fs = std::filesystem;

class DemoViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    dir = fs::temp_directory_path() / ("yw_demoview_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SessionOptions o;
    o.storePath = (dir / "s.db").string();
    o.newStore = true;
    o.scene = "DemoGamePlay";
    o.lockstep = true;
    session = std::make_unique<GameSession>(o);
    std::string err;
    ASSERT_TRUE(session->Start(err)) << err;
    Run(2);
  }
  void TearDown() override {
    if (session) session->Shutdown();
    session.reset();
    fs::remove_all(dir);
  }
  Engine& engine() { return session->engine(); }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      session->Frame(1.0f / 60);
      engine().input().BeginFrame();
    }
  }
  void Press(const char* key) {
    engine().input().PressKey(key);
    Run(1);
    engine().input().ReleaseKey(key);
    Run(1);
  }
  // Walks forward for half a second; returns how far the player went.
  float Walk() {
    SceneObject* player = engine().Find("Player");
    const Vec3 from = player->position();
    engine().input().PressKey("W");
    Run(30);
    engine().input().ReleaseKey("W");
    Run(1);
    return glm::length(player->position() - from);
  }
  Camera* CameraAt(const char* path) {
    SceneObject* o = engine().Find(path);
    return o ? o->GetComponent<Camera>() : nullptr;
  }
  // The camera the window draws through: the highest depth among the shown
  // ones; among equals the one made first.
  Camera* View() {
    Camera* best = nullptr;
    for (Camera* c : {eyes, rig}) {
      if (!c->isShownAndEnabled()) continue;
      if (!best || c->depth > best->depth ||
          (c->depth == best->depth && c->object().id() < best->object().id()))
        best = c;
    }
    return best;
  }
  // The one camera whose listener is on (null when none is, or both are).
  const SceneObject* Hearing() {
    const SceneObject* on = nullptr;
    for (Camera* c : {eyes, rig}) {
      if (!c->object().GetComponent<AudioListener>()->isShownAndEnabled()) continue;
      if (on) return nullptr;
      on = &c->object();
    }
    return on;
  }

  fs::path dir;
  std::unique_ptr<GameSession> session;
  Camera* eyes = nullptr;
  Camera* rig = nullptr;
};

TEST_F(DemoViewTest, ThePlayersEyesAreTheViewAndCHandsItToTheOrbitRigAndBack) {
  eyes = CameraAt("Player/Body/Head/Camera");
  rig = CameraAt("DemoStage/CameraRig/MainCamera");
  ASSERT_TRUE(eyes && rig);
  auto* look = engine().Find("Player")->GetComponent<MouseLook>();

  EXPECT_EQ(View(), eyes);
  EXPECT_EQ(Hearing(), &eyes->object());
  EXPECT_TRUE(look->enabled());
  EXPECT_GT(Walk(), 1.0f);
  // The orbit rig places the tagged camera: its own, never the player's eyes.
  EXPECT_EQ(engine().FindWithTag("MainCamera"), &rig->object());
  EXPECT_EQ(eyes->object().localPosition(), Vec3(0));

  Press("C");
  EXPECT_EQ(View(), rig);
  EXPECT_EQ(Hearing(), &rig->object());
  EXPECT_FALSE(look->enabled());  // the pointer is free for the rig and the buttons
  EXPECT_LT(Walk(), 0.01f);

  Press("C");
  EXPECT_EQ(View(), eyes);
  EXPECT_EQ(Hearing(), &eyes->object());
  EXPECT_TRUE(look->enabled());
  EXPECT_GT(Walk(), 1.0f);
}

}  // namespace
}  // namespace yw
