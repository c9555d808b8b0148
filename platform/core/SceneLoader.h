#pragma once
#include <memory>
#include <string>
#include <vector>

namespace yw {

class Engine;
class SceneObject;

// Reads scenes by name. Prepare may run on a worker thread and must not touch
// the engine; Build runs on the main thread and creates the objects.
class PreparedScene {
 public:
  virtual ~PreparedScene() = default;
};
class SceneLoader {
 public:
  virtual ~SceneLoader() = default;
  virtual std::shared_ptr<PreparedScene> Prepare(const std::string& name,
                                                 std::string& error) const = 0;
  // Creates the scene's root objects staged (not placed) into `roots`; the
  // engine places them once the old scene is gone. On failure the engine
  // removes whatever was staged.
  virtual bool Build(Engine& engine, PreparedScene& scene, std::vector<SceneObject*>& roots,
                     std::string& error) const = 0;
};

}  // namespace yw
