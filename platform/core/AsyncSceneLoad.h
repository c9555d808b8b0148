#pragma once
#include <string>

namespace yw {

// A scene being loaded in the background (Engine::LoadSceneAsync).
class AsyncSceneLoad {
 public:
  float progress() const { return progress_; }  // 0..1; 1 once the scene is in place
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class Engine;
  std::string name_;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
};

}  // namespace yw
