#pragma once
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>

namespace yw {

class Component;
class SceneObject;

// Makes and copies components by type name; implemented by the registry.
struct CloneMap {
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;
};
// A type's place among the per-frame hooks: lower places run first; types
// without a declared place run after every declared one, in creation order.
inline constexpr int kNoFramePlace = std::numeric_limits<int>::max();

class ComponentTypes {
 public:
  virtual ~ComponentTypes() = default;
  virtual int FramePlace(const std::string& typeName) const = 0;
  virtual std::unique_ptr<Component> Create(const std::string& typeName) const = 0;
  // Copies every registered field; references into the copied tree are remapped.
  virtual void CopyFields(const Component& from, Component& to, const CloneMap& map) const = 0;
};

}  // namespace yw
