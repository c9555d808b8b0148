#pragma once
// Components: behaviour and data attached to one scene object. The engine
// calls the hooks below in a fixed order; see Engine::RunFrame for the frame.
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Handle.h"

namespace yw {

class SceneObject;
class Engine;
class Input;
struct GameTime;

// What a trigger hook is told: the other object and the two colliders.
struct TriggerContact {
  SceneObject* other = nullptr;  // the object on the other side
  class Component* otherCollider = nullptr;
  class Component* ownCollider = nullptr;
};

// The trigger hooks a component type overrides, so reports go only to
// components that have something to do with them.
enum TriggerHooks : uint8_t {
  kNoTriggerHooks = 0,
  kTriggerEnter = 1,
  kTriggerStay = 2,
  kTriggerExit = 4,
  kAllTriggerHooks = 7,
};

// The once-and-per-frame hooks a component type overrides, so the frame calls
// only components that have something to do in them.
enum FrameHooks : uint8_t {
  kNoFrameHooks = 0,
  kStartHook = 1,
  kFixedUpdateHook = 2,
  kUpdateHook = 4,
  kLateUpdateHook = 8,
  kAllFrameHooks = 15,
};

class Component : public Tracked {
 public:
  virtual ~Component() = default;

  // The registered type name ("SleepPlayer", "BoxCollider").
  const std::string& typeName() const { return typeName_; }
  SceneObject& object() const { return *object_; }
  Engine& engine() const;
  const GameTime& time() const;
  const Input& input() const;

  // A component that is switched off runs no per-frame hooks.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Switched on and its object shown in the hierarchy.
  bool isShownAndEnabled() const;
  bool removed() const { return removed_; }

  // Hooks, in the order they first fire for a component.
  // Created: once, the first time the component is shown and switched on (after its fields are
  // set).
  virtual void OnCreated() {}
  // Shown or switched on: after OnCreated, and every time it is shown and switched on again.
  virtual void OnShown() {}
  // Before first frame: once, at the start of the first frame in which it is shown and switched on,
  // before that frame's fixed steps.
  virtual void Start() {}
  // Per frame: after the frame's fixed steps, in frame order (see Engine::RunFrame).
  virtual void Update() {}
  // Late: after every Update and after the frame's due delayed calls and routines.
  virtual void LateUpdate() {}
  // Physics step: after each 0.02 s physics step and its trigger reports.
  virtual void FixedUpdate() {}
  // Trigger reports, delivered after a physics step to both objects' components.
  virtual void OnTriggerEnter(const TriggerContact&) {}
  virtual void OnTriggerStay(const TriggerContact&) {}
  virtual void OnTriggerExit(const TriggerContact&) {}
  // Hidden or switched off: whenever it stops being shown and switched on (also before removal).
  virtual void OnHidden() {}
  // Removed: once, when the removal takes effect (end of frame or scene change).
  virtual void OnRemoved() {}

  // Which trigger hooks this component overrides (all of them when it was
  // made in a way that could not tell: then every report reaches it).
  uint8_t triggerHooks() const { return triggerHooks_; }
  void SetTriggerHooks(uint8_t hooks) { triggerHooks_ = hooks; }
  // Which of Start and the per-frame hooks this component overrides (all of
  // them when that could not be told). Set before it joins an object.
  uint8_t frameHooks() const { return frameHooks_; }
  void SetFrameHooks(uint8_t hooks) { frameHooks_ = hooks; }

  // An interface component (a widget): objects count these in their
  // subtrees, so that a walk over the interface skips the rest of the world.
  bool isInterface() const { return interface_; }

 protected:
  // Called by the interface's base class in its constructor.
  void MarkAsInterface() { interface_ = true; }

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* object_ = nullptr;
  std::string typeName_;
  bool enabled_ = true;
  bool created_ = false;  // OnCreated has run
  bool shownOn_ = false;  // last reported shown-and-on state (OnShown/OnHidden pairing)
  bool started_ = false;  // Start has run
  bool removed_ = false;
  bool interface_ = false;
  int framePlace_ = 0;  // its type's place in the frame (kNoFramePlace: none)
  uint8_t triggerHooks_ = kAllTriggerHooks;
  uint8_t frameHooks_ = kAllFrameHooks;
};

// Whether type T overrides the hook `name` of member type Hook: one it only
// inherits from Component has Component's member type. A hook that cannot be
// named here (hidden, overloaded) counts as overridden.
#define YW_OVERRIDES(T, name, Hook) \
  (!requires { requires std::is_same_v<decltype(&T::name), Hook>; })

// The trigger hooks T overrides, worked out from its declarations.
template <class T>
constexpr uint8_t TriggerHooksOf() {
  using Hook = void (Component::*)(const TriggerContact&);
  return (YW_OVERRIDES(T, OnTriggerEnter, Hook) ? kTriggerEnter : 0) |
         (YW_OVERRIDES(T, OnTriggerStay, Hook) ? kTriggerStay : 0) |
         (YW_OVERRIDES(T, OnTriggerExit, Hook) ? kTriggerExit : 0);
}

// Whether `c` is a T, answered once per concrete type and thread: a failed
// dynamic_cast walks the type's bases comparing names, and searches over a
// scene's components meet thousands that are not. Keyed by the type's
// type_info, which is one object per type (were it ever two, each would still
// give the same answer).
template <class T>
bool IsA(const Component& c) {
  thread_local std::unordered_map<const std::type_info*, bool> known;
  const std::type_info* type = &typeid(c);
  auto it = known.find(type);
  if (it == known.end()) it = known.emplace(type, dynamic_cast<const T*>(&c) != nullptr).first;
  return it->second;
}

// The frame hooks T overrides, worked out the same way.
template <class T>
constexpr uint8_t FrameHooksOf() {
  using Hook = void (Component::*)();
  return (YW_OVERRIDES(T, Start, Hook) ? kStartHook : 0) |
         (YW_OVERRIDES(T, FixedUpdate, Hook) ? kFixedUpdateHook : 0) |
         (YW_OVERRIDES(T, Update, Hook) ? kUpdateHook : 0) |
         (YW_OVERRIDES(T, LateUpdate, Hook) ? kLateUpdateHook : 0);
}

}  // namespace yw
