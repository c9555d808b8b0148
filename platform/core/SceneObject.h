#pragma once
// Scene objects: a name, a tag, a layer, a shown flag, a parent and children,
// a transform and components. World values are derived from the parent chain
// and kept until the object's local values, a parent's or its parent change:
// reading them again costs nothing, changing one marks its subtree stale.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace yw {

// A tag name turned into a number once, so that code run for every trigger
// report compares numbers: `static const Tag kLitter("Musor");`.
class Tag {
 public:
  explicit Tag(std::string_view name);
  uint32_t id() const { return id_; }
  static constexpr uint32_t kUntagged = 0;  // "Untagged"

 private:
  uint32_t id_;
};

class SceneObject : public Tracked {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  Engine& engine() const { return *engine_; }
  const std::string& name() const { return name_; }
  void SetName(const std::string& name);
  const std::string& tag() const { return tag_; }
  void SetTag(const std::string& tag);
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  // "Untagged" is the default tag.
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  // The same with a tag named once (a number compare, for code run per report).
  bool CompareTag(const Tag& t) const { return tagId_ == t.id(); }

  // Shown flag of this object, and whether it and all its parents are shown.
  bool shownSelf() const { return activeSelf_; }
  bool shownInHierarchy() const { return activeInHierarchy_; }
  void SetShown(bool shown);
  bool removalPending() const { return removalPending_; }
  // Removed from the scene (handles to it already read none).
  bool removed() const;
  // Placed in the world (not a staged copy still being built).
  bool inWorld() const { return life_ == Life::Placed || life_ == Life::Leaving; }

  // Hierarchy.
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  // Re-parents; keeps the world pose when keepWorld, otherwise the local values.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  SceneObject* FindChild(const std::string& path) const;  // "A/B/C" below this object
  std::string Path() const;                               // "Root/A/B"
  SceneObject* Root();

  // Transform. Rotations are quaternions; Euler angles in degrees (Z, X, Y).
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  // Setting a value equal to the current one changes nothing.
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return EulerFromQuat(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e);

  Vec3 position() const { return Vec3(World().matrix[3]); }
  Quat rotation() const { return World().rotation; }
  Vec3 lossyScale() const { return World().scale; }
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  void SetPosition(const Vec3& world);
  void SetRotation(const Quat& world);
  void SetEulerAngles(const Vec3& e) { SetRotation(QuatFromEuler(e)); }
  Vec3 forward() const { return Forward(rotation()); }
  Vec3 up() const { return Up(rotation()); }
  Vec3 right() const { return Right(rotation()); }
  Mat4 localToWorld() const { return World().matrix; }
  // Goes up whenever the world transform may have changed since it was last
  // read (the object's local values, a parent's, or its parent changed): a
  // reader that keeps what it read with this number need not read it again
  // while the number stays the same.
  uint64_t transformVersion() const { return transformVersion_; }
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  void LookAt(const Vec3& worldTarget);

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->removed() && IsA<T>(*c)) {
        if constexpr (std::is_base_of_v<Component, T>)
          return static_cast<T*>(c.get());
        else
          return dynamic_cast<T*>(c.get());
      }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponentByType(const std::string& typeName) const;

  // Adds a component made elsewhere (the registry, or code). Hooks fire at once
  // when the object is shown and the engine is running.
  Component* AddComponent(std::unique_ptr<Component> c, const std::string& typeName);
  template <class T, class... A>
  T* AddComponent(A&&... a);

  // Goes up whenever a component is added to or removed from the object.
  uint64_t componentsVersion() const { return componentsVersion_; }
  // Interface components (Component::isInterface) not removed, on this
  // object and everything below it.
  int interfaceBelow() const { return interfaceBelow_; }

  // Arbitrary per-object id, unique within the engine, in creation order.
  uint64_t id() const { return id_; }

 private:
  friend class Engine;
  void RefreshActive(bool parentActive);
  void DetachChild(SceneObject* c);
  // The world values, worked out again first when stale.
  struct WorldPose {
    Mat4 matrix{1};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
  };
  const WorldPose& World() const {
    if (worldStale_) UpdateWorld();
    return world_;
  }
  void UpdateWorld() const;
  // Marks this object's world values and all its children's stale. A stale
  // object's children are stale already (a child is worked out only after
  // its parent), so the walk stops there.
  void TransformChanged();
  // Adds n to interfaceBelow of this object and all its parents.
  void CountInterface(int n);

  Engine* engine_;
  uint64_t id_;
  std::string name_;
  std::string tag_ = "Untagged";
  uint32_t tagId_ = Tag::kUntagged;
  uint64_t componentsVersion_ = 0;
  int interfaceBelow_ = 0;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set once placed in the engine
  // Where the object is in its life: staged (built but not yet placed: a
  // parked template or a scene still being built), placed in the live set,
  // leaving (its removal hooks are running: never shown, moved or given
  // children again) or removed (handles read none; freed at a safe point).
  enum class Life : uint8_t { Staged, Placed, Leaving, Removed };
  Life life_ = Life::Staged;
  bool placed() const { return life_ == Life::Placed; }
  bool gone() const { return life_ == Life::Leaving || life_ == Life::Removed; }
  bool removalPending_ = false;  // asked to go at the end of the frame (or going)
  bool persistent_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  mutable WorldPose world_;
  mutable bool worldStale_ = true;
  uint64_t transformVersion_ = 0;
  // Positions in the engine's tag and name indices (swap-remove).
  size_t tagSlot_ = SIZE_MAX, nameSlot_ = SIZE_MAX;
};

// Null-safe show/hide of a handle, the most common scene operation.
inline void SetShown(const Handle<SceneObject>& h, bool shown) {
  if (auto* o = h.get()) o->SetShown(shown);
}
inline bool IsShown(const Handle<SceneObject>& h) {
  auto* o = h.get();
  return o && o->shownInHierarchy();
}

template <class T, class... A>
T* SceneObject::AddComponent(A&&... a) {
  auto c = std::make_unique<T>(std::forward<A>(a)...);
  c->SetTriggerHooks(TriggerHooksOf<T>());
  c->SetFrameHooks(FrameHooksOf<T>());
  T* raw = c.get();
  AddComponent(std::move(c), T::kTypeName);
  return raw;
}

}  // namespace yw
