#include "platform/core/Engine.h"

#include <algorithm>
#include <future>

#include "platform/core/Log.h"

namespace yw {

namespace {
const std::vector<SceneObject*> kNoObjects;
constexpr int kMaxFixedStepsPerFrame = 25;

void Subtree(SceneObject* o, std::vector<SceneObject*>& out) {
  out.push_back(o);
  for (auto* c : o->children()) Subtree(c, out);
}
}  // namespace

struct Engine::AsyncJob {
  std::shared_ptr<AsyncSceneLoad> op;
  int64_t startFrame = 0;
  std::future<std::shared_ptr<PreparedScene>> future;
  std::shared_ptr<std::string> error;
};

Engine::Engine() = default;

Engine::~Engine() {
  Clear();
}

// --- Objects ------------------------------------------------------------------

SceneObject* Engine::CreateObject(const std::string& name, SceneObject* parent, bool place) {
  auto obj = std::make_unique<SceneObject>(*this, name);
  SceneObject* raw = obj.get();
  raw->id_ = nextId_++;
  objects_.push_back(std::move(obj));
  if (parent && parent->gone()) {
    // Made under an object on its way out (from one of its removal hooks):
    // it goes with it, never placed.
    raw->parent_ = parent;
    raw->removalPending_ = true;
    raw->life_ = SceneObject::Life::Removed;
    raw->ReleaseHandles();
    deadObjects_.push_back(raw);
    needsCompaction_ = true;
    return raw;
  }
  raw->parent_ = parent;
  if (parent) parent->children_.push_back(raw);
  if (place && (!parent || parent->placed())) Place(raw);
  return raw;
}

void Engine::RootDetached(SceneObject* o) {
  std::erase(roots_, o);
}

void Engine::RootAttached(SceneObject* o) {
  if (o->placed()) roots_.push_back(o);
}

void Engine::Place(SceneObject* root) {
  if (root->life_ != SceneObject::Life::Staged) return;
  Busy busy(*this);
  std::vector<SceneObject*> tree;
  Subtree(root, tree);
  // Pass 1: everything in the tree is findable before any hook runs.
  for (auto* o : tree) {
    o->life_ = SceneObject::Life::Placed;
    const bool parentActive = o->parent_ ? o->parent_->activeInHierarchy_ : true;
    o->activeInHierarchy_ = parentActive && o->activeSelf_;
    if (o->activeInHierarchy_) IndexAdd(o);
  }
  if (!root->parent_) roots_.push_back(root);
  // Pass 2: created / shown hooks, in tree order.
  for (auto* o : tree) {
    if (o->removed()) continue;
    std::vector<Component*> comps;
    for (auto& c : o->components_) comps.push_back(c.get());
    for (auto* c : comps) ComponentActivity(c);
  }
}

void Engine::RegisterComponent(Component* c) {
  components_.push_back(c);
  byTypeName_[c->typeName_].push_back(c);
  c->framePlace_ = types_ ? types_->FramePlace(c->typeName_) : kNoFramePlace;
  if (c->frameHooks_ != kNoFrameHooks) {
    joining_.push_back(c);
    starting_.push_back(c);
  }
  if (c->object_->gone()) {
    // Added to an object on its way out: removed with it, no hooks.
    if (c->interface_) c->object_->CountInterface(-1);
    c->removed_ = true;
    c->ReleaseHandles();
    deadComponents_.push_back(c);
    needsCompaction_ = true;
    return;
  }
  if (c->object_->placed()) ComponentActivity(c);
}

void Engine::ComponentActivity(Component* c) {
  if (c->removed_) return;
  SceneObject& o = *c->object_;
  if (!o.placed()) return;
  Busy busy(*this);
  if (o.activeInHierarchy_ && !c->created_) {
    c->created_ = true;
    c->OnCreated();
    if (c->removed_) return;
  }
  const bool now = c->isShownAndEnabled();
  if (now == c->shownOn_) return;
  c->shownOn_ = now;
  if (now) {
    c->OnShown();
  } else {
    c->OnHidden();
  }
}

void Engine::ActivationChanged(SceneObject* o, bool nowActive) {
  if (nowActive)
    IndexAdd(o);
  else
    IndexRemove(o);
  // Hooks may add or remove components: walk a copy, on the stack for the
  // usual few (a canvas shown or hidden is a hundred objects at once).
  constexpr size_t kFew = 8;
  Component* few[kFew];
  std::vector<Component*> many;
  const size_t n = o->components_.size();
  Component** comps = few;
  if (n > kFew) {
    many.resize(n);
    comps = many.data();
  }
  for (size_t i = 0; i < n; ++i) comps[i] = o->components_[i].get();
  for (size_t i = 0; i < n; ++i) ComponentActivity(comps[i]);
}

// The tag and name indices: each object knows its place in its two lists, so
// it leaves a list by swapping the last entry into that place.
void Engine::SwapRemove(std::vector<SceneObject*>& list, size_t SceneObject::*slot,
                        SceneObject* o) {
  const size_t at = o->*slot;
  list[at] = list.back();
  list[at]->*slot = at;
  list.pop_back();
  o->*slot = SIZE_MAX;
}

void Engine::IndexAdd(SceneObject* o) {
  if (o->tagSlot_ != SIZE_MAX) return;
  auto& t = byTag_[o->tag_];
  o->tagSlot_ = t.size();
  t.push_back(o);
  auto& n = byName_[o->name_];
  o->nameSlot_ = n.size();
  n.push_back(o);
}

void Engine::IndexRemove(SceneObject* o) {
  if (o->tagSlot_ == SIZE_MAX) return;
  SwapRemove(byTag_[o->tag_], &SceneObject::tagSlot_, o);
  SwapRemove(byName_[o->name_], &SceneObject::nameSlot_, o);
}

void Engine::TagChanged(SceneObject* o, const std::string& oldTag) {
  if (o->tagSlot_ == SIZE_MAX) return;
  SwapRemove(byTag_[oldTag], &SceneObject::tagSlot_, o);
  auto& nt = byTag_[o->tag_];
  o->tagSlot_ = nt.size();
  nt.push_back(o);
}

void Engine::NameChanged(SceneObject* o, const std::string& oldName) {
  if (o->nameSlot_ == SIZE_MAX) return;
  SwapRemove(byName_[oldName], &SceneObject::nameSlot_, o);
  auto& nn = byName_[o->name_];
  o->nameSlot_ = nn.size();
  nn.push_back(o);
}

void Engine::Destroy(SceneObject* o) {
  if (!o || o->removed() || o->removalPending_) return;
  if (inFrame_) {
    o->removalPending_ = true;
    pendingObjectRemovals_.push_back(o);
  } else {
    RemoveNow(o);
    DeleteRemoved();
  }
}

void Engine::Destroy(Component* c) {
  if (!c || c->removed_) return;
  if (inFrame_) {
    pendingComponentRemovals_.push_back(c);
    return;
  }
  pendingComponentRemovals_.push_back(c);
  FlushRemovals();
  DeleteRemoved();
}

void Engine::RemoveNow(SceneObject* root) {
  if (root->gone()) return;
  Busy busy(*this);
  std::vector<SceneObject*> tree;
  Subtree(root, tree);
  // Hidden hooks first for the whole tree, then removed hooks, then handles go none.
  // The tree counts as on its way out from the first hook on: its objects can no
  // longer be shown, re-parented or given children or components that would live on.
  for (auto* o : tree) {
    o->removalPending_ = true;
    o->life_ = SceneObject::Life::Leaving;
    IndexRemove(o);
  }
  for (auto* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->shownOn_ && !c->removed_) {
        c->shownOn_ = false;
        c->OnHidden();
      }
    }
  for (auto* o : tree) {
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->removed_) continue;
      if (c->created_) c->OnRemoved();
      if (c->interface_) c->object_->CountInterface(-1);
      c->removed_ = true;
      c->ReleaseHandles();
      deadComponents_.push_back(c);
    }
    o->life_ = SceneObject::Life::Removed;
    deadObjects_.push_back(o);
    o->activeInHierarchy_ = false;
    o->ReleaseHandles();
  }
  if (root->parent_)
    root->parent_->DetachChild(root);
  else
    std::erase(roots_, root);
  root->parent_ = nullptr;
  root->TransformChanged();
  needsCompaction_ = true;
}

void Engine::FlushRemovals() {
  Busy busy(*this);
  // Removals may request more removals: loop until none are left.
  while (!pendingObjectRemovals_.empty() || !pendingComponentRemovals_.empty()) {
    auto comps = std::move(pendingComponentRemovals_);
    pendingComponentRemovals_.clear();
    for (auto* c : comps) {
      if (c->removed_) continue;
      if (c->shownOn_) {
        c->shownOn_ = false;
        c->OnHidden();
      }
      if (c->created_) c->OnRemoved();
      if (c->interface_) c->object_->CountInterface(-1);
      c->removed_ = true;
      c->ReleaseHandles();
      deadComponents_.push_back(c);
      needsCompaction_ = true;
    }
    auto objs = std::move(pendingObjectRemovals_);
    pendingObjectRemovals_.clear();
    for (auto* o : objs) RemoveNow(o);
  }
}

void Engine::DeleteRemoved() {
  if (!needsCompaction_ || busy_ > 0) return;
  needsCompaction_ = false;
  // A few removals (an ordinary frame's) are taken out of the lists by their
  // pointers, without reading every component and object of the scene; many
  // (a scene change) sweep the lists whole.
  constexpr size_t kFew = 32;
  const bool few = deadComponents_.size() <= kFew && deadObjects_.size() <= kFew;
  if (few) {
    for (Component* c : deadComponents_) {
      auto& sameName = byTypeName_[c->typeName_];
      if (auto at = std::find(sameName.begin(), sameName.end(), c); at != sameName.end())
        sameName.erase(at);
      const auto at = std::find(components_.begin(), components_.end(), c);
      if (at == components_.end()) continue;
      const auto index = static_cast<size_t>(at - components_.begin());
      components_.erase(at);
      // Each type's list keeps its place in components_.
      for (auto& [type, t] : byType_) {
        if (index >= t.seen) continue;
        --t.seen;
        if (auto in = std::find(t.list.begin(), t.list.end(), c); in != t.list.end())
          t.list.erase(in);
      }
    }
  } else {
    if (!byType_.empty()) {
      // `seen` counts the survivors among the components a list had sorted.
      std::vector<size_t> kept(components_.size() + 1, 0);
      for (size_t i = 0; i < components_.size(); ++i)
        kept[i + 1] = kept[i] + (components_[i]->removed_ ? 0 : 1);
      for (auto& [type, t] : byType_) {
        t.seen = kept[t.seen];
        std::erase_if(t.list, [](const Component* c) { return c->removed_; });
      }
    }
    std::erase_if(components_, [](Component* c) { return c->removed_; });
    for (auto& [name, list] : byTypeName_)
      std::erase_if(list, [](const Component* c) { return c->removed_; });
  }
  const auto gone = [](const Component* c) { return c->removed_; };
  for (auto* order : {&fixedOrder_, &updateOrder_, &lateOrder_, &joining_, &starting_})
    std::erase_if(*order, gone);
  // Components removed from objects that stay (a removed object takes its
  // own with it), their owners gathered first: the erase frees the components.
  std::vector<SceneObject*> owners;
  for (Component* c : deadComponents_)
    if (!c->object_->removed()) owners.push_back(c->object_);
  deadComponents_.clear();
  for (SceneObject* o : owners)
    std::erase_if(o->components_, [](const std::unique_ptr<Component>& k) { return k->removed_; });
  // Children of a removed object are removed too, so deleting all removed
  // objects at once never leaves a live object pointing at a dead parent.
  if (few) {
    for (SceneObject* o : deadObjects_) {
      const auto at =
          std::find_if(objects_.begin(), objects_.end(),
                       [o](const std::unique_ptr<SceneObject>& k) { return k.get() == o; });
      if (at != objects_.end()) objects_.erase(at);
    }
  } else {
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->removed(); });
  }
  deadObjects_.clear();
}

SceneObject* Engine::CloneTree(const SceneObject& src, SceneObject* parent, CloneMap& map) {
  SceneObject* o = CreateObject(src.name_, parent, false);
  o->tag_ = src.tag_;
  o->tagId_ = src.tagId_;
  o->layer_ = src.layer_;
  o->activeSelf_ = src.activeSelf_;
  o->localPosition_ = src.localPosition_;
  o->localRotation_ = src.localRotation_;
  o->localScale_ = src.localScale_;
  o->TransformChanged();
  map.objects[&src] = o;
  for (auto& c : src.components_) {
    if (c->removed_) continue;
    std::unique_ptr<Component> copy = types_ ? types_->Create(c->typeName_) : nullptr;
    if (!copy) {
      Log::Error("copy of \"" + src.Path() + "\": component type \"" + c->typeName_ +
                 "\" cannot be created; left out of the copy");
      continue;
    }
    copy->enabled_ = c->enabled_;
    map.components[c.get()] = o->AddComponent(std::move(copy), c->typeName_);
  }
  for (auto* ch : src.children_)
    if (!ch->removed()) CloneTree(*ch, o, map);
  return o;
}

SceneObject* Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
  CloneMap map;
  SceneObject* root = CloneTree(original, parent, map);
  if (types_)
    for (auto& [from, to] : map.components) types_->CopyFields(*from, *to, map);
  if (!parent || parent->placed()) Place(root);
  return root;
}

SceneObject* Engine::Instantiate(const SceneObject& original, const Vec3& position,
                                 const Quat& rotation, SceneObject* parent) {
  CloneMap map;
  SceneObject* root = CloneTree(original, parent, map);
  if (types_)
    for (auto& [from, to] : map.components) types_->CopyFields(*from, *to, map);
  root->SetPosition(position);
  root->SetRotation(rotation);
  if (!parent || parent->placed()) Place(root);
  return root;
}

void Engine::DontDestroyOnLoad(SceneObject* o) {
  if (!o) return;
  o->Root()->persistent_ = true;
}

// --- Find ------------------------------------------------------------------------

SceneObject* Engine::Find(const std::string& name) const {
  if (name.find('/') != std::string::npos) {
    SceneObject* o = FindByPath(name);
    return o && o->activeInHierarchy_ ? o : nullptr;
  }
  auto it = byName_.find(name);
  return it == byName_.end() || it->second.empty() ? nullptr : it->second.front();
}

SceneObject* Engine::FindWithTag(const std::string& tag) const {
  auto it = byTag_.find(tag);
  return it == byTag_.end() || it->second.empty() ? nullptr : it->second.front();
}

std::vector<SceneObject*> Engine::FindAllWithTag(const std::string& tag) const {
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? kNoObjects : it->second;
}

size_t Engine::CountWithTag(const std::string& tag) const {
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? 0 : it->second.size();
}

SceneObject* Engine::FindByPath(const std::string& pathIn) const {
  std::string path = pathIn;
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  const size_t slash = path.find('/');
  const std::string first = path.substr(0, slash);
  for (auto* r : roots_) {
    if (r->name_ != first || r->removed()) continue;
    if (slash == std::string::npos) return r;
    if (auto* o = r->FindChild(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

const std::vector<Component*>& Engine::ComponentsOfType(const std::type_info& type,
                                                        bool (*isA)(const Component&)) const {
  TypeList& t = byType_[&type];
  for (; t.seen < components_.size(); ++t.seen) {
    Component* c = components_[t.seen];
    if (!c->removed_ && isA(*c)) t.list.push_back(c);
  }
  return t.list;
}

Component* Engine::FindComponentByType(const std::string& typeName, bool shownOnly) const {
  const auto it = byTypeName_.find(typeName);
  if (it == byTypeName_.end()) return nullptr;
  for (auto* c : it->second)
    if (!c->removed_ && c->object_->inWorld() && (!shownOnly || c->isShownAndEnabled())) return c;
  return nullptr;
}

// --- Scenes --------------------------------------------------------------------

int Engine::SceneIndex(const std::string& name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

bool Engine::LoadScene(int index) {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    Log::Error("scene index " + std::to_string(index) + " is not in the build list");
    return false;
  }
  return LoadScene(buildList_[static_cast<size_t>(index)]);
}

bool Engine::LoadScene(const std::string& name) {
  if (!loader_) {
    Log::Error("no scene loader: cannot load scene \"" + name + "\"");
    return false;
  }
  std::string error;
  auto prepared = loader_->Prepare(name, error);
  if (!prepared) {
    Log::Error("scene \"" + name + "\" not loaded: " + error);
    return false;
  }
  if (inFrame_) {
    requestedScene_ = name;
    requestedPrepared_ = std::move(prepared);
    return true;
  }
  return SwitchScene(name, prepared.get());
}

std::shared_ptr<AsyncSceneLoad> Engine::LoadSceneAsync(const std::string& name) {
  auto job = std::make_shared<AsyncJob>();
  job->op = std::make_shared<AsyncSceneLoad>();
  job->op->name_ = name;
  job->op->progress_ = 0.1f;
  job->error = std::make_shared<std::string>();
  if (!loader_) {
    job->op->failed_ = job->op->done_ = true;
    Log::Error("no scene loader: cannot load scene \"" + name + "\"");
    return job->op;
  }
  const SceneLoader* loader = loader_;
  job->startFrame = time_.frameCount;
  auto err = job->error;
  job->future =
      std::async(std::launch::async, [loader, name, err] { return loader->Prepare(name, *err); });
  asyncJobs_.push_back(job);
  return job->op;
}

bool Engine::SwitchScene(const std::string& name, PreparedScene* prepared) {
  Busy busy(*this);
  std::vector<SceneObject*> newRoots;
  std::string error;
  if (!loader_->Build(*this, *prepared, newRoots, error)) {
    Log::Error("scene \"" + name + "\" not loaded: " + error);
    for (auto* r : newRoots) RemoveNow(r);
    DeleteRemoved();
    return false;
  }
  // The old scene goes first (its hooks see the old world), then the new one comes in.
  const auto oldRoots = roots_;
  for (auto* r : oldRoots)
    if (!r->persistent_) RemoveNow(r);
  DeleteRemoved();
  activeScene_ = name;
  for (auto* r : newRoots) Place(r);
  // The scene's components take their places in the frame's hook order now,
  // not in the first frame: later ones (made by Starts) still join after them.
  JoinFrameOrder();
  if (PhysicsSystem* physics = this->physics()) physics->ScenePlaced();
  return true;
}

void Engine::Clear() {
  Busy busy(*this);
  const auto all = roots_;
  for (auto* r : all) RemoveNow(r);
  // Staged objects that never got placed.
  // By index: removal hooks may make objects.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (!objects_[i]->removed() && !objects_[i]->parent_) RemoveNow(objects_[i].get());
  needsCompaction_ = true;
  DeleteRemoved();
  scheduler_.Clear();
  activeScene_.clear();
  // Scene changes asked for before this must not bring a scene back afterwards.
  requestedPrepared_.reset();
  requestedScene_.clear();
  for (auto& job : asyncJobs_) job->op->failed_ = job->op->done_ = true;
  asyncJobs_.clear();  // waits for a reading still running
}

// --- Frame ---------------------------------------------------------------------

void Engine::RunStarts() {
  // Start runs once per component, at the first frame in which it is shown and
  // switched on, in creation order; one made by a Start here starts in this
  // pass too. Only components with a frame hook wait here: started is what
  // lets their per-frame hooks run.
  bool anyStarted = false;
  for (size_t i = 0; i < starting_.size(); ++i) {
    Component* c = starting_[i];
    if (!c->started_ && c->isShownAndEnabled()) {
      c->started_ = true;
      anyStarted = true;
      if (c->frameHooks_ & kStartHook) c->Start();
    }
  }
  if (anyStarted)
    std::erase_if(starting_, [](const Component* c) { return c->started_ || c->removed_; });
}

void Engine::JoinFrameOrder() {
  // Components made since the last pass take their type's place (after the
  // ones of the same place made before them). Merged in one pass: a scene's
  // thousands of components joining at once would otherwise shift the whole
  // list once per component.
  if (joining_.empty()) return;
  std::erase_if(joining_, [](const Component* c) { return c->removed_; });
  auto byPlace = [](const Component* a, const Component* b) {
    return a->framePlace_ < b->framePlace_;
  };
  std::stable_sort(joining_.begin(), joining_.end(), byPlace);
  const std::pair<std::vector<Component*>*, uint8_t> orders[] = {{&fixedOrder_, kFixedUpdateHook},
                                                                 {&updateOrder_, kUpdateHook},
                                                                 {&lateOrder_, kLateUpdateHook}};
  for (auto [order, hook] : orders) {
    const auto middle = static_cast<std::ptrdiff_t>(order->size());
    for (Component* c : joining_)
      if (c->frameHooks_ & hook) order->push_back(c);
    std::inplace_merge(order->begin(), order->begin() + middle, order->end(), byPlace);
  }
  joining_.clear();
}

template <void (Component::*Hook)()>
void Engine::ForEachRunning(const std::vector<Component*>& order) {
  // Made during this pass, a component waits for the next: the count is taken
  // first (the list itself only grows between passes).
  const size_t n = order.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = order[i];
    if (c->started_ && c->isShownAndEnabled()) (c->*Hook)();
  }
}

void Engine::RunFrame(float realDt) {
  if (realDt < 0) realDt = 0;
  inFrame_ = true;
  if (profile_) profile_->BeginFrame();
  for (auto& fn : frameStart_) fn(realDt);
  ProfileLap(FramePhase::FrameStart);
  time_.unscaledDeltaTime = realDt;
  const float dt = realDt * time_.timeScale;
  time_.deltaTime = dt;
  time_.time += dt;
  time_.unscaledTime += realDt;
  time_.frameCount++;

  RunStarts();
  ProfileLap(FramePhase::Starts);

  fixedAccumulator_ += dt;
  int steps = 0;
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    if (++steps > kMaxFixedStepsPerFrame) {
      fixedAccumulator_ = 0;  // a very long frame: drop the backlog rather than spiral
      break;
    }
    time_.deltaTime = time_.fixedDeltaTime;
    if (PhysicsSystem* physics = this->physics()) physics->Step(time_.fixedDeltaTime);
    ProfileLap(FramePhase::Triggers);
    JoinFrameOrder();
    ForEachRunning<&Component::FixedUpdate>(fixedOrder_);
    ProfileLap(FramePhase::FixedUpdate);
  }
  time_.deltaTime = dt;

  JoinFrameOrder();
  ForEachRunning<&Component::Update>(updateOrder_);
  ProfileLap(FramePhase::Update);
  scheduler_.RunDue(time_);
  ProfileLap(FramePhase::Delayed);
  if (NavigationSystem* navigation = this->navigation()) navigation->Update(time_.deltaTime);
  ProfileLap(FramePhase::Navigation);
  JoinFrameOrder();
  ForEachRunning<&Component::LateUpdate>(lateOrder_);
  ProfileLap(FramePhase::LateUpdate);

  FlushRemovals();
  DeleteRemoved();

  // Background loads whose reading finished switch now.
  for (size_t i = 0; i < asyncJobs_.size();) {
    auto& job = asyncJobs_[i];
    if (app_.lockstepBackground && job->startFrame < time_.frameCount) job->future.wait();
    if (job->future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++i;
      continue;
    }
    auto prepared = job->future.get();
    job->op->progress_ = 0.9f;
    if (!prepared) {
      Log::Error("scene \"" + job->op->name_ + "\" not loaded: " + *job->error);
      job->op->failed_ = true;
    } else if (SwitchScene(job->op->name_, prepared.get())) {
      job->op->progress_ = 1.0f;
    } else {
      job->op->failed_ = true;
    }
    job->op->done_ = true;
    asyncJobs_.erase(asyncJobs_.begin() + static_cast<long>(i));
  }
  if (requestedPrepared_) {
    auto prepared = std::move(requestedPrepared_);
    requestedPrepared_.reset();
    SwitchScene(requestedScene_, prepared.get());
  }
  DeleteRemoved();  // what the scene switches removed
  ProfileLap(FramePhase::Removals);

  inFrame_ = false;
  for (auto& fn : frameEnd_) fn();
  if (profile_) {
    profile_->Lap(FramePhase::FrameEnd);
    profile_->EndFrame();
  }
}

}  // namespace yw
