#pragma once
// One running game: engine, component registry, scene loader, physics world,
// navigation world, audio mixer, the desktop host and the stored-settings
// store, wired the same way for the window and the headless runner.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/host/DesktopHost.h"

namespace yw {

class SettingsStore;
class SceneFileLoader;
class PhysicsWorld;
class NavigationWorld;
class AudioMixer;

struct SessionOptions {
  std::string scene;      // empty: the first scene of the build list
  std::string storePath;  // empty: SettingsStore::DefaultPath()
  bool newStore = false;  // start from an empty store file (tests)
  uint64_t seed = 1;
  std::string assetsDir;                         // empty: the build's assets folder
  DesktopHostOptions host;                       // the desktop stand-in for the phone's host app
  std::optional<ScreenOrientation> orientation;  // none: follows the window's shape
  bool editor = false;                           // run as inside the development tools (--editor)
  bool lockstep = false;  // background work finishes by the next frame (headless runs)
};

// The build's scene list: the names in <assets>/scenes/build_list.txt in their
// order (index 0 is where the game starts), then every other scene file there
// in alphabetical order. Listed names without a file are left out with a log line.
std::vector<std::string> ReadBuildList(const std::string& assetsDir);

class GameSession {
 public:
  explicit GameSession(SessionOptions options);
  ~GameSession();

  // Opens the store and loads the first scene; false with a message on error.
  bool Start(std::string& error);
  // One frame of `dt` real seconds (the store commits at its end).
  void Frame(float dt);
  // Quits as a player would (store committed and closed) and starts again on
  // the same store, in the scene the session began with.
  bool Restart(std::string& error);
  // Ends the run: removes every object, commits and closes the store.
  void Shutdown();

  Engine& engine() { return *engine_; }
  SettingsStore& store() { return *store_; }
  PhysicsWorld& physics() { return *physics_; }
  NavigationWorld& navigation() { return *navigation_; }
  AudioMixer& audio() { return *audio_; }
  DesktopHost& host() { return *host_; }
  const SessionOptions& options() const { return options_; }
  // The scene the session starts (and restarts) in.
  std::string startScene() const;
  // The player object: the first object carrying a FirstPersonController.
  SceneObject* Player() const;

 private:
  void Build();
  SessionOptions options_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SceneFileLoader> loader_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<NavigationWorld> navigation_;
  std::unique_ptr<AudioMixer> audio_;
  std::unique_ptr<DesktopHost> host_;
};

}  // namespace yw
