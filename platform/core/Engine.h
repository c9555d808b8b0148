#pragma once
// The engine: owns the scene objects, runs the frame, keeps the find indices,
// game time, delayed calls, routines, input, random and the scene list.
//
// One frame (RunFrame):
//   1. input has been sampled by the caller (window or runner); frame-start
//      listeners run (the host's messages are delivered here), then the
//      frame's time is taken;
//   2. pending Start hooks; then for every 0.02 s of accumulated game time:
//      one physics step with its trigger reports, then every FixedUpdate;
//   3. every Update, in frame order: types by the place the registry gives
//      them (the game declares its main loop), the rest after them in
//      creation order (FixedUpdate and LateUpdate run in the same order);
//   4. due delayed calls and waiting routines, then the navigation update
//      (agents move);
//   5. every LateUpdate;
//   6. removals requested during the frame take effect, then a requested
//      scene change;
//   7. end-of-frame listeners (drawing, the store's commit).
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/AsyncSceneLoad.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentTypes.h"
#include "platform/core/FrameProfile.h"
#include "platform/core/GameTime.h"
#include "platform/core/Input.h"
#include "platform/core/NavigationSystem.h"
#include "platform/core/PhysicsSystem.h"
#include "platform/core/Random.h"
#include "platform/core/RenderSettings.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scheduler.h"

namespace yw {

class SettingsStore;
class TypeRegistry;
class AudioMixer;
class Host;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- Frame ---------------------------------------------------------------
  void RunFrame(float realDeltaSeconds);
  const GameTime& time() const { return time_; }
  void SetTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
  // Facts about the program: orientation, target frame rate, asset folders.
  Application& app() { return app_; }
  const Application& app() const { return app_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Random& random() { return random_; }
  Scheduler& scheduler() { return scheduler_; }
  // The physics system stepped at step 2, the navigation system and the
  // stored-settings store (null in small tests and tools: readers then give
  // defaults). Shorthands for service<PhysicsSystem>() and so on.
  PhysicsSystem* physics() const { return service<PhysicsSystem>(); }
  NavigationSystem* navigation() const { return service<NavigationSystem>(); }
  SettingsStore* store() const { return service<SettingsStore>(); }
  // What the renderer takes from the game (shadows, sky, the sun's object).
  RenderSettings& renderSettings() { return renderSettings_; }
  const RenderSettings& renderSettings() const { return renderSettings_; }
  // The component registry of this engine (created empty on first use; the
  // game fills it with RegisterAllTypes). Defined with the registry, in
  // platform/scenefile.
  TypeRegistry& registry();
  const TypeRegistry& registry() const;
  // Called at step 1 of every frame, in the order added, with the frame's
  // real seconds, before the frame's time is taken (a listener that changes
  // the time scale changes this frame's game time).
  void AddFrameStartListener(std::function<void(float)> fn) {
    frameStart_.push_back(std::move(fn));
  }
  // Called at step 7 of every frame, in the order added.
  void AddFrameEndListener(std::function<void()> fn) { frameEnd_.push_back(std::move(fn)); }
  bool inFrame() const { return inFrame_; }
  // Times every frame's phases into `profile` (null: off, the default).
  void SetFrameProfile(FrameProfile* profile) { profile_ = profile; }
  // Charges the time since the last lap to `phase` (for systems that split
  // their own work, like the physics step); nothing while no profile is set.
  void ProfileLap(FramePhase phase) {
    if (profile_) profile_->Lap(phase);
  }

  // Engine-wide services that modules attach, one slot per service type (see
  // Services below; a new kind of service adds its type there). Not owned:
  // a service clears its slot when it goes.
  //   engine.SetService<AudioMixer>(this);  ...  engine.service<AudioMixer>()
  template <class T>
  void SetService(T* service) {
    std::get<T*>(services_) = service;
  }
  template <class T>
  T* service() const {
    return std::get<T*>(services_);
  }

  // --- Objects -------------------------------------------------------------
  // Creates an object under `parent` (a root when null). With place=false the
  // object is staged: no hooks run and it is not found until Place(root).
  SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr,
                            bool place = true);
  // Brings a staged tree into the world: hooks fire for its shown, switched-on components.
  void Place(SceneObject* root);
  // Removes the object and its children at the end of the frame (at once when
  // no frame or scene placement is running). Handles read none once the
  // removal takes effect; a raw pointer must not be used after that.
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Copies a tree with its components; references inside it are remapped.
  SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
  SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);
  // Keeps a root object (and its tree) across scene changes.
  void DontDestroyOnLoad(SceneObject* object);

  // Find over shown objects, answered from indices.
  SceneObject* Find(const std::string& name) const;  // a name or an "A/B/C" path
  SceneObject* FindWithTag(const std::string& tag) const;
  // A copy: callers may show, hide or remove what they iterate.
  std::vector<SceneObject*> FindAllWithTag(const std::string& tag) const;
  size_t CountWithTag(const std::string& tag) const;
  // Any object (shown or not) by path from the roots, for loaders and the runner.
  SceneObject* FindByPath(const std::string& path) const;
  // First component of a type name on any placed object (shown or not), in creation order.
  Component* FindComponentByType(const std::string& typeName, bool shownOnly = false) const;
  template <class T>
  T* FindComponent(bool shownOnly = false) const {
    for (auto* c : ComponentsOfType(typeid(T), &IsA<T>))
      if (!c->removed() && c->object().inWorld() && (!shownOnly || c->isShownAndEnabled()))
        return dynamic_cast<T*>(c);
    return nullptr;
  }
  const std::vector<SceneObject*>& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }

  // --- Scenes --------------------------------------------------------------
  void SetSceneLoader(const SceneLoader* l) { loader_ = l; }
  void SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
  const std::vector<std::string>& buildList() const { return buildList_; }
  int SceneIndex(const std::string& name) const;  // -1 when not in the build list
  const std::string& activeScene() const { return activeScene_; }
  // Loads now when no frame runs, otherwise at the end of this frame. False
  // (with a log line) when the scene cannot be read; the current scene stays.
  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // Reads the scene on a worker thread; the switch happens at the end of the
  // first frame after reading finishes.
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(const std::string& name);
  // Removes every object, persistent ones included (used when quitting).
  void Clear();

  // --- Routines and delayed calls -------------------------------------------
  void StartRoutine(Component* owner, Routine r) {
    scheduler_.StartRoutine(owner, std::move(r), time_);
  }

 private:
  friend class SceneObject;
  friend class Component;
  void RegisterComponent(Component* c);
  void RootDetached(SceneObject* o);
  void RootAttached(SceneObject* o);
  void ActivationChanged(SceneObject* o, bool nowActive);
  void ComponentActivity(Component* c);
  // Runs a per-frame hook on every started, shown and enabled component in
  // `order`, the frame order of the components whose type overrides it (the
  // hook is a template argument so the call stays direct).
  template <void (Component::*Hook)()>
  void ForEachRunning(const std::vector<Component*>& order);
  // Components made since the last pass take their place in the frame order.
  void JoinFrameOrder();
  static void SwapRemove(std::vector<SceneObject*>& list, size_t SceneObject::*slot,
                         SceneObject* o);
  void IndexAdd(SceneObject* o);
  void IndexRemove(SceneObject* o);
  void TagChanged(SceneObject* o, const std::string& oldTag);
  void NameChanged(SceneObject* o, const std::string& oldName);
  void RemoveNow(SceneObject* o);
  void FlushRemovals();
  void DeleteRemoved();
  void RunStarts();
  // The components that are a given type (subtypes too), in creation order,
  // removed ones included until they are dropped: what FindComponent walks
  // instead of every component. Kept per type once asked for, taking in the
  // components made since the last search.
  const std::vector<Component*>& ComponentsOfType(const std::type_info& type,
                                                  bool (*isA)(const Component&)) const;
  bool SwitchScene(const std::string& name, PreparedScene* prepared);
  SceneObject* CloneTree(const SceneObject& src, SceneObject* parent, CloneMap& map);
  // Held while hooks may run from engine code that walks objects or components:
  // removed objects are freed only once the outermost guard is gone (and no
  // frame is running), so a hook that removes something never pulls memory
  // out from under the walk that called it.
  struct Busy {
    explicit Busy(Engine& e) : engine(e) { ++engine.busy_; }
    ~Busy() {
      if (--engine.busy_ == 0 && !engine.inFrame_) engine.DeleteRemoved();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    Engine& engine;
  };

  GameTime time_;
  Application app_;
  double fixedAccumulator_ = 0;
  Input input_;
  Random random_;
  Scheduler scheduler_;
  mutable std::unique_ptr<ComponentTypes> types_;  // the registry, once asked for
  const SceneLoader* loader_ = nullptr;
  using Services =
      std::tuple<PhysicsSystem*, NavigationSystem*, AudioMixer*, SettingsStore*, Host*>;
  Services services_{};
  RenderSettings renderSettings_;
  std::vector<std::function<void(float)>> frameStart_;
  std::vector<std::function<void()>> frameEnd_;

  uint64_t nextId_ = 1;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::vector<Component*> components_;  // creation order; compacted after removals
  struct TypeList {
    size_t seen = 0;  // how many of components_ have been sorted into `list`
    std::vector<Component*> list;
  };
  mutable std::unordered_map<const std::type_info*, TypeList> byType_;
  // Every component by its registered type name, in creation order.
  std::unordered_map<std::string, std::vector<Component*>> byTypeName_;
  // Removed since the last DeleteRemoved, to be taken out of the lists.
  std::vector<Component*> deadComponents_;
  std::vector<SceneObject*> deadObjects_;
  // Frame order (by type's place, then creation) of the components whose type
  // overrides each per-frame hook; a type that overrides none is in none.
  std::vector<Component*> fixedOrder_, updateOrder_, lateOrder_;
  std::vector<Component*> joining_;   // made since the last hook pass
  std::vector<Component*> starting_;  // yet to start, in creation order (with a frame hook)
  std::vector<SceneObject*> pendingObjectRemovals_;
  std::vector<Component*> pendingComponentRemovals_;
  bool needsCompaction_ = false;
  std::unordered_map<std::string, std::vector<SceneObject*>> byTag_, byName_;

  std::vector<std::string> buildList_;
  std::string activeScene_;
  std::string requestedScene_;
  std::shared_ptr<PreparedScene> requestedPrepared_;
  struct AsyncJob;
  std::vector<std::shared_ptr<AsyncJob>> asyncJobs_;
  bool inFrame_ = false;
  FrameProfile* profile_ = nullptr;
  int busy_ = 0;  // nesting of Busy guards
};

}  // namespace yw
