/*
 * Owns one run of the game and the systems around it: store, scene loader, engine, physics, audio
 * and host. Start builds them, opens the store and loads the first scene; Frame then advances the
 * engine, and Restart is a Shutdown followed by a new Start with the same options. Start has to
 * succeed before Frame is called, since the systems do not exist until Build has run.
 */
#include "app/runner/GameSession.h"

#include <algorithm>
#include <filesystem>

#include "game/GameTypes.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/host/HostBridge.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scenefile/SceneFile.h"
#include "platform/scenefile/TypeRegistry.h"
#include "platform/store/SettingsStore.h"

#ifndef YW_ASSETS_DIR
#define YW_ASSETS_DIR "assets"
#endif

namespace yw {

namespace fs = std::filesystem;

GameSession::GameSession(SessionOptions options) : options_(std::move(options)) {
  if (options_.assetsDir.empty()) options_.assetsDir = YW_ASSETS_DIR;
  if (options_.storePath.empty()) options_.storePath = SettingsStore::DefaultPath();
}

GameSession::~GameSession() {
  Shutdown();
}

void GameSession::Build() {
  store_ = std::make_unique<SettingsStore>();
  loader_ = std::make_unique<SceneFileLoader>(options_.assetsDir);
  engine_ = std::make_unique<Engine>();
  RegisterAllTypes(engine_->registry());
  engine_->SetSceneLoader(loader_.get());
  engine_->SetStore(store_.get());
  engine_->random().Seed(options_.seed);
  // The build list: every scene file, by name, in alphabetical order.
  std::vector<std::string> scenes;
  std::error_code ec;
  // With an error code passed in, a missing folder gives an empty range instead of an exception,
  // and the build list is then empty.
  for (const auto& e : fs::directory_iterator(options_.assetsDir + "/scenes", ec))
    if (e.path().extension() == ".json") scenes.push_back(e.path().stem().string());
  std::sort(scenes.begin(), scenes.end());
  engine_->SetBuildList(scenes);
  physics_ = std::make_unique<PhysicsWorld>(*engine_);
  audio_ = std::make_unique<AudioMixer>(*engine_, options_.assetsDir + "/sounds");
  host_ = std::make_unique<DesktopHost>(options_.host);
  AttachHost(*engine_, *host_);
  // The listener keeps this raw pointer, which stays valid because the engine is destroyed before
  // the store.
  SettingsStore* store = store_.get();
  engine_->AddFrameEndListener([store] { store->Commit(); });
}

bool GameSession::Start(std::string& error) {
  if (options_.newStore) {
    if (!SettingsStore::RemoveFiles(options_.storePath, error)) {
      error = "--new-store: " + error;
      return false;
    }
    options_.newStore = false;  // a restart keeps what this run stored
  }
  Build();
  if (const auto& errors = engine_->registry().errors(); !errors.empty()) {
    error = "component registration failed: " + errors.front();
    if (errors.size() > 1) error += " (and " + std::to_string(errors.size() - 1) + " more)";
    return false;
  }
  store_->Open(options_.storePath);
  if (!engine_->LoadScene(options_.scene)) {
    error = "scene \"" + options_.scene + "\" could not be loaded (see the log above)";
    return false;
  }
  return true;
}

void GameSession::Frame(float dt) {
  engine_->RunFrame(dt);
}

bool GameSession::Restart(std::string& error) {
  Shutdown();
  return Start(error);
}

void GameSession::Shutdown() {
  // engine_ doubles as the sign that something is built, so a second call, such as the
  // destructor's after an explicit Shutdown, does nothing.
  if (!engine_) return;
  // Objects go first, while the store, audio and host still exist. Physics and audio were built on
  // the engine and so go before it; the loader and store that the engine points to go after it.
  engine_->Clear();
  store_->Close();
  audio_.reset();
  physics_.reset();
  engine_.reset();
  host_.reset();
  loader_.reset();
  store_.reset();
}

SceneObject* GameSession::Player() const {
  if (!engine_) return nullptr;
  auto* c = engine_->FindComponent<FirstPersonController>();
  return c ? &c->object() : nullptr;
}

}  // namespace yw
