#pragma once
// Loading screens with a timed bar: LoadGame ("DemoGamePlay"), LoadManager
// ("Level_Menu") and LoadMenu ("MainMenu").
//
// When the scene starts the bar fills in random steps of 0.01 to 0.1, each
// followed by a wait of as many seconds of game time as it added; once the
// fill reaches 1 the target scene starts loading in the background. The bar
// thus fills in about 1.0 to 1.1 s of game time (each wait lasts at least a
// frame) and stands still while game time is stopped.
#include <memory>

#include "platform/core/Routine.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class FillImage;
class AsyncSceneLoad;

class TimedLoader : public Component {
 public:
  Handle<FillImage> _loadingImage;

  // The scene this loader leads to.
  virtual const char* target() const = 0;
  float progress() const { return progress_; }
  // The background load once started (null before).
  const std::shared_ptr<AsyncSceneLoad>& load() const { return load_; }

  void Start() override;

 protected:
  template <class T>
  static void RegisterLoader(TypeRegistry& r);

 private:
  Routine Fill();
  float progress_ = 0;
  std::shared_ptr<AsyncSceneLoad> load_;
};

class LoadGame : public TimedLoader {
 public:
  static constexpr const char* kTypeName = "LoadGame";
  static void Register(TypeRegistry& r);
  const char* target() const override { return "DemoGamePlay"; }
};

class LoadManager : public TimedLoader {
 public:
  static constexpr const char* kTypeName = "LoadManager";
  static void Register(TypeRegistry& r);
  const char* target() const override { return "Level_Menu"; }
};

class LoadMenu : public TimedLoader {
 public:
  static constexpr const char* kTypeName = "LoadMenu";
  static void Register(TypeRegistry& r);
  const char* target() const override { return "MainMenu"; }
};

}  // namespace yw
