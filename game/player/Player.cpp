#include "game/player/Player.h"

#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/FirstPersonController.h"

namespace yw {

namespace {
// The registration outlives scenes; the handle reads none once the registered
// player is removed with its scene.
Handle<Player> gInstance;
// The stand-in Instance() makes when no player is alive. It has no object.
std::unique_ptr<Player> gStandIn;

bool IsStandIn(const Player* p) {
  return p && p == gStandIn.get();
}
}  // namespace

void Player::Register(TypeRegistry& r) {
  r.Add<Player>().Op("EnableCameraLook", &Player::EnableCameraLook);
}

Player& Player::Instance() {
  if (Player* p = gInstance.get()) return *p;
  if (!gStandIn) gStandIn = std::make_unique<Player>();
  gInstance = Handle<Player>(gStandIn.get());
  return *gStandIn;
}

void Player::OnCreated() {
  // The stand-in only fills in while no player exists: a real player takes
  // the registration from it rather than removing itself.
  Player* registered = gInstance.get();
  if (registered && registered != this && !IsStandIn(registered)) {
    Log::Write("Player: a player already exists; removing the extra \"" + object().Path() + "\"");
    engine().Destroy(&object());
    return;
  }
  gInstance = Handle<Player>(this);
}

void Player::Start() {
  cameraLook_ = Handle<MouseLook>(object().GetComponent<MouseLook>());
}

void Player::OnRemoved() {
  if (gInstance.get() == this) gInstance.reset();
}

void Player::EnableCameraLook(bool value) {
  if (auto* look = cameraLook_.get()) look->SetEnabled(value);
}

}  // namespace yw
