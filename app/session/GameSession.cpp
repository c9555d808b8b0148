#include "app/session/GameSession.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "admodule/AdRun.h"
#include "game/GameTypes.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/host/HostBridge.h"
#include "platform/nav/NavigationWorld.h"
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

std::vector<std::string> ReadBuildList(const std::string& assetsDir) {
  const std::string dir = assetsDir + "/scenes";
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".json") files.push_back(e.path().stem().string());
  std::sort(files.begin(), files.end());
  std::vector<std::string> list;
  std::ifstream in(dir + "/build_list.txt");
  std::string line;
  while (std::getline(in, line)) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    const auto b = line.find_first_not_of(" \t\r");
    if (b == std::string::npos) continue;
    line = line.substr(b, line.find_last_not_of(" \t\r") - b + 1);
    if (std::find(list.begin(), list.end(), line) != list.end()) continue;
    if (!std::binary_search(files.begin(), files.end(), line)) {
      Log::Error("build list: scene \"" + line + "\" has no file " + dir + "/" + line + ".json");
      continue;
    }
    list.push_back(line);
  }
  for (const auto& f : files)
    if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
  return list;
}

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
  engine_->SetService<SettingsStore>(store_.get());
  engine_->random().Seed(options_.seed);
  engine_->SetBuildList(ReadBuildList(options_.assetsDir));
  std::error_code ec;
  const fs::path assets = fs::absolute(options_.assetsDir, ec);
  engine_->app().SetStreamingAssetsPath(ec ? options_.assetsDir
                                           : assets.lexically_normal().string());
  engine_->app().SetOrientationOverride(options_.orientation);
  engine_->app().lockstepBackground = options_.lockstep;
  physics_ = std::make_unique<PhysicsWorld>(*engine_);
  navigation_ = std::make_unique<NavigationWorld>(*engine_, options_.assetsDir + "/navmesh");
  audio_ = std::make_unique<AudioMixer>(*engine_, options_.assetsDir + "/sounds");
  SetAdRunFacts({options_.editor});
  // Every sound a scene names is decoded as it loads, never at its first
  // play: a background load's worker decodes them before the scene
  // switches; a scene loaded on the game thread (the first one) hands them
  // to workers and play begins meanwhile, a clip still loading starting
  // silent and catching up. Runs that repeat frame for frame wait for it.
  audio_->sharedClips()->SetWaitForLoads(options_.lockstep);
  loader_->SetSoundPreload(
      engine_->registry().SoundFields(),
      [clips = std::weak_ptr<AudioClipLibrary>(audio_->sharedClips()),
       game = std::this_thread::get_id()](const std::vector<std::string>& names) {
        auto c = clips.lock();
        if (!c) return;
        if (std::this_thread::get_id() == game)
          c->PreloadInBackground(names);
        else
          c->Preload(names);
      });
  host_ = std::make_unique<DesktopHost>(options_.host);
  AttachHost(*engine_, *host_);
  SettingsStore* store = store_.get();
  Engine* engine = engine_.get();
  engine_->AddFrameEndListener([engine, store] {
    engine->ProfileLap(FramePhase::FrameEnd);
    store->CommitInBackground();
    engine->ProfileLap(FramePhase::StoreCommit);
  });
}

bool GameSession::Start(std::string& error) {
  if (options_.newStore) {
    if (!SettingsStore::RemoveFiles(options_.storePath, error)) {
      error = "--new-store: " + error;
      return false;
    }
    options_.newStore = false;  // a restart keeps what this run stored
  }
  // A run starts with the diagnostic log on (the ad facade switches it off).
  Log::SetEnabled(true);
  Build();
  if (const auto& errors = engine_->registry().errors(); !errors.empty()) {
    error = "component registration failed: " + errors.front();
    if (errors.size() > 1) error += " (and " + std::to_string(errors.size() - 1) + " more)";
    return false;
  }
  store_->Open(options_.storePath);
  const std::string scene = startScene();
  if (scene.empty()) {
    error = "no scene to start in: " + options_.assetsDir + "/scenes holds no scene file";
    return false;
  }
  if (!engine_->LoadScene(scene)) {
    error = "scene \"" + scene + "\" could not be loaded (see the log above)";
    return false;
  }
  // The player is looked up by type (the runner's moves, tools): the list of
  // that type is gathered now, while the scene loads, not at the first move.
  Player();
  return true;
}

std::string GameSession::startScene() const {
  if (!options_.scene.empty()) return options_.scene;
  if (!engine_ || engine_->buildList().empty()) return {};
  return engine_->buildList().front();
}

void GameSession::Frame(float dt) {
  engine_->RunFrame(dt);
}

bool GameSession::Restart(std::string& error) {
  Shutdown();
  return Start(error);
}

void GameSession::Shutdown() {
  if (!engine_) return;
  engine_->Clear();
  store_->Close();
  audio_.reset();
  navigation_.reset();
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
