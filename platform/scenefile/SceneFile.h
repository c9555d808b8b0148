#pragma once
// JSON scene and template files.
//
// A scene file:   { "objects": [ OBJECT, ... ], "templates": { "Name": OBJECT, ... } }
// A template file (assets/templates/NAME.json): one OBJECT.
// An OBJECT:      { "name": "Player", "tag": "Player", "layer": 0, "shown": true,
//                   "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//                   "persistent": false,
//                   "components": [ { "type": "SleepPlayer", "enabled": true, FIELD: VALUE, ... }
//                   ], "children": [ OBJECT, ... ] }
//                 or { "template": "NAME", ...the same keys as overrides and additions }.
// A reference field names an object by path: "House/Bed" from the scene's roots;
// inside a template, "." is the template's root and "A/B" is below it, while
// "/House/Bed" is still a scene path. "template:NAME" names a template kept
// hidden in the scene, to be copied at run time.
//
// A file that does not parse, nests deeper than kMaxNesting, names an unknown
// component or field, has a value of the wrong type or out of range, leaves a
// required reference empty or fails a component's own check is refused whole:
// the error names the file, the object path and the field. So is one that
// makes more than kMaxObjectsPerLoad objects (templates that copy templates
// grow fast), naming the template being copied when the bound is reached. A
// number beyond the range of a double is refused with its path and line.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

constexpr int kMaxNesting = 64;               // JSON nesting levels a scene or template may use
constexpr size_t kMaxObjectsPerLoad = 50000;  // objects one scene load may make

class SceneFileLoader : public SceneLoader {
 public:
  // Components are made and set through the building engine's registry.
  explicit SceneFileLoader(std::string assetsDir);

  std::shared_ptr<PreparedScene> Prepare(const std::string& name,
                                         std::string& error) const override;
  bool Build(Engine& engine, PreparedScene& scene, std::vector<SceneObject*>& roots,
             std::string& error) const override;

  // The file a scene name maps to: a name ("GameScene") or a path ending in .json.
  std::string ScenePath(const std::string& name) const;
  const std::string& assetsDir() const { return assets_; }

  // Sounds ready before they play. `fields` names, by type, the component
  // fields that hold sound file names (TypeRegistry::SoundFields). Prepare
  // then reads the templates the scene uses as well (the build takes them
  // from there) and hands `preload` every sound file the scene and its
  // templates name, before the scene is built, on the thread that prepares
  // it: a worker during a background load. Set it before the first load.
  using SoundFieldMap = std::unordered_map<std::string, std::vector<std::string>>;
  void SetSoundPreload(SoundFieldMap fields,
                       std::function<void(const std::vector<std::string>&)> preload);

 private:
  std::string assets_;
  SoundFieldMap soundFields_;
  std::function<void(const std::vector<std::string>&)> preload_;
};

// Parses JSON text, refusing nesting deeper than kMaxNesting before the
// parser sees it. Returns false with a message (including the line) on error.
bool ParseJsonText(const std::string& text, Json& out, std::string& error);

constexpr size_t kMaxTextFileBytes = 64u << 20;  // the largest scene or template file

// Reads a whole regular file of at most kMaxTextFileBytes; false with a
// message when it cannot be read.
bool ReadTextFile(const std::string& path, std::string& out, std::string& error);

}  // namespace yw
