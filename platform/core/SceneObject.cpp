/*
 * Implements the scene tree: names and tags, visibility, parenting, transforms and components.
 * Changes to visibility and to the interface count are pushed through the tree at once, visibility
 * downward and the count upward. World poses are only marked stale on a change and rebuilt from
 * the parent's pose later. The engine is told of changes after the object's own fields are
 * updated.
 */
#include "platform/core/SceneObject.h"

#include <mutex>
#include <unordered_map>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"

namespace yw {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), id_(0), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(const std::string& name) {
  if (name == name_) return;
  // The old name is moved out first because the engine is handed it along with the renamed object.
  std::string old = std::move(name_);
  name_ = name;
  engine_->NameChanged(this, old);
}

Tag::Tag(std::string_view name) {
  // Every tag name ever used, numbered in the order first seen; "Untagged" is 0.
  static std::mutex mutex;
  static std::unordered_map<std::string, uint32_t> ids{{"Untagged", kUntagged}};
  std::lock_guard lock(mutex);
  // try_emplace leaves a known name's number alone. A new name gets the map's size before
  // insertion, so the first one after "Untagged" gets 1.
  id_ = ids.try_emplace(std::string(name), static_cast<uint32_t>(ids.size())).first->second;
}

void SceneObject::SetTag(const std::string& tag) {
  if (tag == tag_) return;
  std::string old = std::move(tag_);
  tag_ = tag;
  tagId_ = Tag(tag_).id();
  engine_->TagChanged(this, old);
}

void SceneObject::SetShown(bool shown) {
  if (shown == activeSelf_ || gone()) return;
  Engine::Busy busy(*engine_);
  activeSelf_ = shown;
  // An object not yet placed only records its own flag. A root has no parent to hide it, so it
  // passes true.
  if (placed()) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

bool SceneObject::removed() const {
  return life_ == Life::Removed;
}

void SceneObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_ && placed();
  // Unchanged here, unchanged below: every child already follows this object
  // (a panel hidden inside a canvas that is hidden is not walked again).
  if (now == activeInHierarchy_) return;
  // Stored before the engine is told, so whatever runs from that call already reads the new state.
  activeInHierarchy_ = now;
  engine_->ActivationChanged(this, now);
  // Hooks may re-parent or add children: walk a copy.
  const auto kids = children_;
  // A child moved away meanwhile was refreshed by its own SetParent and is skipped. The member is
  // passed instead of `now` because a hook may have changed it again.
  for (auto* c : kids)
    if (c->parent_ == this) c->RefreshActive(activeInHierarchy_);
}

void SceneObject::DetachChild(SceneObject* c) {
  std::erase(children_, c);
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  // Nothing moves into or out of a tree that is being removed.
  if (gone() || (parent && parent->gone())) return;
  for (auto* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  Engine::Busy busy(*engine_);
  // Read while the old parent is still set; after the switch these would give the pose under the
  // new parent.
  const Vec3 wp = position();
  const Quat wr = rotation();
  // interfaceBelow_ covers this object and its whole subtree. With a count of 3, the old ancestors
  // each lose 3 here, and the new ones gain 3 once parent_ is switched.
  if (parent_) parent_->CountInterface(-interfaceBelow_);
  if (parent_)
    parent_->DetachChild(this);
  else
    engine_->RootDetached(this);
  parent_ = parent;
  if (parent_)
    parent_->children_.push_back(this);
  else
    engine_->RootAttached(this);
  if (parent_) parent_->CountInterface(interfaceBelow_);
  // The local values are unchanged but the world pose now hangs on another parent, so the cached
  // one must go even when keepWorld is false.
  TransformChanged();
  if (keepWorld) {
    // Position and rotation are restored, scale is not: the local scale stays and now multiplies
    // with the new parent's.
    SetPosition(wp);
    SetRotation(wr);
  }
  // Comes last, so hooks run with the new parent and the final pose in place.
  if (placed()) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Walks the path one name at a time, taking the first child in order that matches and isn't
// removed. Empty and "." parts stay where they are, so "a//b" equals "a/b" and an empty path
// returns this object. A name with no match gives null.
SceneObject* SceneObject::FindChild(const std::string& path) const {
  const SceneObject* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (!part.empty() && part != ".") {
      const SceneObject* next = nullptr;
      for (auto* c : cur->children_)
        if (c->name_ == part && !c->removed()) {
          next = c;
          break;
        }
      cur = next;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<SceneObject*>(cur);
}

std::string SceneObject::Path() const {
  std::string p = name_;
  for (auto* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
  return p;
}

SceneObject* SceneObject::Root() {
  SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

void SceneObject::UpdateWorld() const {
  const Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1), localScale_);
  if (parent_) {
    const WorldPose& p = parent_->World();
    world_.matrix = p.matrix * local;
    world_.rotation = glm::normalize(p.rotation * localRotation_);
    // Multiplied per axis, so the skew of a rotated child under an unevenly scaled parent shows
    // only in the matrix.
    world_.scale = p.scale * localScale_;
  } else {
    world_.matrix = local;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  worldStale_ = false;
}

void SceneObject::TransformChanged() {
  ++transformVersion_;
  // Below a stale object everything is already stale, so the walk can stop. The version is raised
  // before this test, so repeated changes still count on this object, though not on its children.
  if (worldStale_) return;
  worldStale_ = true;
  for (auto* c : children_) c->TransformChanged();
}

void SceneObject::CountInterface(int n) {
  if (n == 0) return;
  for (SceneObject* o = this; o; o = o->parent_) o->interfaceBelow_ += n;
}

void SceneObject::SetLocalPosition(const Vec3& p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  TransformChanged();
}

void SceneObject::SetLocalRotation(const Quat& q) {
  // Normalised before the comparison, so a scaled copy of the current rotation can compare as
  // unchanged.
  const Quat n = glm::normalize(q);
  if (n == localRotation_) return;
  localRotation_ = n;
  TransformChanged();
}

void SceneObject::SetLocalEulerAngles(const Vec3& e) {
  const Quat q = QuatFromEuler(e);  // already of length one
  if (q == localRotation_) return;
  localRotation_ = q;
  TransformChanged();
}

void SceneObject::SetLocalScale(const Vec3& s) {
  if (s == localScale_) return;
  localScale_ = s;
  TransformChanged();
}

Vec3 SceneObject::TransformPoint(const Vec3& p) const {
  return Vec3(World().matrix * glm::vec4(p, 1));
}

Vec3 SceneObject::InverseTransformPoint(const Vec3& w) const {
  return Vec3(glm::inverse(localToWorld()) * glm::vec4(w, 1));
}

void SceneObject::SetPosition(const Vec3& w) {
  // Brought into the parent's space first, since only local values are stored.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(w) : w);
}

void SceneObject::SetRotation(const Quat& w) {
  // World rotation is parent * local, so local is inverse(parent) * world.
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * w : w);
}

void SceneObject::LookAt(const Vec3& target) {
  Vec3 dir = target - position();
  // A target at the object's own position gives no direction to normalise, so the rotation stays
  // as it is.
  if (glm::length(dir) < 1e-6f) return;
  dir = glm::normalize(dir);
  // An up vector parallel to the view direction leaves the sideways axis undefined, so close to
  // vertical Z takes the place of Y.
  const Vec3 up = std::fabs(dir.y) > 0.999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  SetRotation(glm::quatLookAtLH(dir, up));
}

Component* SceneObject::GetComponentByType(const std::string& typeName) const {
  for (auto& c : components_)
    if (c->typeName() == typeName && !c->removed()) return c.get();
  return nullptr;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> c, const std::string& typeName) {
  Component* raw = c.get();
  // Owner and type name are set before the component is registered, because its engine(), time()
  // and input() go through object_.
  raw->object_ = this;
  raw->typeName_ = typeName;
  components_.push_back(std::move(c));
  ++componentsVersion_;
  // Counted before any hook runs; every removal counts it out again.
  if (raw->isInterface()) CountInterface(1);
  engine_->RegisterComponent(raw);
  return raw;
}

// --- Component bits that need the object -------------------------------------

Engine& Component::engine() const {
  return object_->engine();
}
const GameTime& Component::time() const {
  return object_->engine().time();
}
const Input& Component::input() const {
  return object_->engine().input();
}

bool Component::isShownAndEnabled() const {
  return enabled_ && !removed_ && object_ && object_->shownInHierarchy();
}

void Component::SetEnabled(bool on) {
  // Only a real change reaches the engine, so setting the same value twice reports once.
  if (on == enabled_) return;
  enabled_ = on;
  object_->engine().ComponentActivity(this);
}

}  // namespace yw
