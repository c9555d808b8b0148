#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/FirstPersonController.h"

namespace yw {

namespace {

// Broadphase groups: only pairs with a trigger in them are ever needed, so
// solid colliders and bodies never pair among themselves.
constexpr int kTriggerGroup = 1;
constexpr int kSolidGroup = 2;
constexpr int kBodyGroup = 4;
constexpr size_t kRebalanceAfter = 32;
constexpr uint64_t kForgetApartEvery = 256;  // steps

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

btVector3 ToBt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
Vec3 FromBt(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
btQuaternion ToBt(const Quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}

bool Near(const Vec3& a, const Vec3& b, float eps) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(eps)));
}

// Same dimensions: the Bullet shape can be kept.
bool SameShape(const ColliderGeometry& a, const ColliderGeometry& b) {
  return a.kind == b.kind && a.axis == b.axis && Near(a.halfExtents, b.halfExtents, 1e-6f) &&
         std::abs(a.radius - b.radius) <= 1e-6f && std::abs(a.height - b.height) <= 1e-6f;
}

// The same turn, to the last bit or as its negated quaternion. (A dot product
// near one cannot tell: a quaternion worked out up a parent chain is seldom of
// length exactly one in floats, and its dot with itself falls short of one.)
bool SamePose(const ColliderGeometry& a, const ColliderGeometry& b) {
  return Near(a.position, b.position, 1e-7f) &&
         (a.rotation == b.rotation || a.rotation == -b.rotation);
}

// Boxes and cylinders are rounded by their margin at edges and corners; a
// tenth of a millimetre keeps them as good as exact while leaving GJK room
// to work (never more than a quarter of the thinnest dimension).
float SmallMargin(float thinnest) {
  return glm::clamp(thinnest * 0.25f, 1e-6f, 1e-4f);
}

// Sizes and places Bullet can work with: finite, no more than 10 km across
// and within 1000 km of the origin. Anything else (a typo in a scene, a
// runaway script) would corrupt the broadphase, so it takes no part.
constexpr float kMaxExtent = 1e4f, kMaxDistance = 1e6f;

bool Usable(const ColliderGeometry& g) {
  const Vec3 size = glm::max(g.halfExtents, Vec3(g.radius, g.height, 0));
  const bool turnFinite = std::isfinite(g.rotation.x) && std::isfinite(g.rotation.y) &&
                          std::isfinite(g.rotation.z) && std::isfinite(g.rotation.w);
  return Finite(g.position) && Finite(size) && turnFinite &&
         glm::all(glm::lessThanEqual(glm::abs(g.position), Vec3(kMaxDistance))) &&
         glm::all(glm::lessThanEqual(size, Vec3(kMaxExtent)));
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& g) {
  switch (g.kind) {
    case ColliderGeometry::None:
      return nullptr;
    case ColliderGeometry::Box: {
      const Vec3 h = glm::max(g.halfExtents, Vec3(1e-5f));
      auto s = std::make_unique<btBoxShape>(ToBt(h));
      s->setMargin(SmallMargin(glm::min(h.x, glm::min(h.y, h.z))));
      return s;
    }
    case ColliderGeometry::Sphere:
      return std::make_unique<btSphereShape>(glm::max(g.radius, 1e-5f));
    case ColliderGeometry::Capsule: {
      const float r = glm::max(g.radius, 1e-5f);
      const float cyl = glm::max(0.f, g.height - 2 * r);
      if (g.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (g.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ColliderGeometry::Cylinder: {
      const float r = glm::max(g.radius, 1e-5f);
      const float h = glm::max(g.height * 0.5f, 1e-5f);
      std::unique_ptr<btCylinderShape> s;
      if (g.axis == 0)
        s = std::make_unique<btCylinderShapeX>(btVector3(h, r, r));
      else if (g.axis == 2)
        s = std::make_unique<btCylinderShapeZ>(btVector3(r, r, h));
      else
        s = std::make_unique<btCylinderShape>(btVector3(r, h, r));
      s->setMargin(SmallMargin(glm::min(r, h)));
      return s;
    }
  }
  return nullptr;
}

ColliderInputs BodyInputs(const CharacterBody& b) {
  ColliderInputs in;
  in.values = {b.center.x, b.center.y, b.center.z, b.radius, b.height};
  return in;
}

ColliderGeometry BodyGeometry(const CharacterBody& b) {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Capsule;
  g.axis = 1;
  g.position = b.WorldCenter();
  g.radius = b.WorldRadius();
  g.height = b.WorldHeight();
  return g;
}

// An object and all its parents shown, none of them on the way out.
bool StillAround(const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (!p->shownSelf() || p->removed() || p->removalPending()) return false;
  return o.shownInHierarchy();
}

bool Carries(const SceneObject& owner, const SceneObject& o) {
  for (const SceneObject* p = &o; p; p = p->parent())
    if (p == &owner) return true;
  return false;
}

}  // namespace

struct PhysicsWorld::Impl {
  struct Entry {
    Component* component = nullptr;
    Collider* collider = nullptr;  // null for a character body
    CharacterBody* body = nullptr;
    uint64_t order = 0;
    bool trigger = false;
    ColliderGeometry geometry;
    // What the geometry was worked out from: while the object's transform
    // version and these inputs stay the same, a sync has nothing to do.
    bool synced = false;
    uint64_t transformVersion = 0;
    ColliderInputs inputs;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // null while the geometry is empty
    // Stamped anew at every change of shape or pose, from one clock for all
    // entries: no two states of any entries share a stamp, not even those
    // of a collider hidden and shown again (which comes back as a new entry).
    uint64_t version = 0;
    bool refused = false;  // geometry out of bounds (logged once)
    float reach = 0;       // radius of a sphere round the shape, centred on its position
    // Worked out once a step, for all the candidate pairs the entry is in.
    uint64_t seenStep = 0;
    const SceneObject* owner = nullptr;  // BodyOwner of its object
    // What the owner was found with: the object's transform version (a
    // parent changing moves it too) and the world's bodies' epoch.
    uint64_t ownerTransform = 0, ownerEpoch = 0;
    bool ownerKnown = false;
    bool around = false;  // StillAround of its object
  };
  // The components on one side of a pair that have trigger hooks: found
  // when the pair begins and again only when that object's components
  // change. Reports to other components cost nothing.
  struct Receivers {
    using Hooks = std::vector<std::pair<Handle<Component>, uint8_t>>;
    std::shared_ptr<const Hooks> hooks;  // a snapshot: handlers may change the object
    const SceneObject* object = nullptr;
    uint64_t version = 0;
    const Hooks& Resolve(const SceneObject& o) {
      if (!hooks || object != &o || version != o.componentsVersion()) {
        Hooks found;
        for (const auto& c : o.components())
          if (c->triggerHooks() != kNoTriggerHooks && !c->removed())
            found.emplace_back(Handle<Component>(c.get()), c->triggerHooks());
        // Most objects have no component that hears reports: they all share
        // one empty snapshot, so a new pair makes no snapshot for them.
        static const std::shared_ptr<const Hooks> kNobody = std::make_shared<const Hooks>();
        hooks = found.empty() ? kNobody : std::make_shared<const Hooks>(std::move(found));
        object = &o;
        version = o.componentsVersion();
      }
      return *hooks;
    }
  };
  enum class Report { Enter, Stay, Exit };
  // Overlaps keyed by (trigger order, other order): map order is report order.
  using PairKey = std::pair<uint64_t, uint64_t>;
  struct PairHash {
    size_t operator()(const PairKey& k) const {
      return std::hash<uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
    }
  };
  struct Pair {
    Entry* trigger = nullptr;
    Entry* other = nullptr;
    uint64_t seenStep = 0;
    bool entered = false;
    // Versions of both entries when the overlap was last tested: while
    // neither has changed, the overlap still holds without a new test.
    uint64_t triggerVersion = 0, otherVersion = 0;
    Receivers triggerSide, otherSide;
  };
  // A report to deliver. Enter and Stay find their pair again when delivered
  // (it may have ended meanwhile); an Exit carries what it needs.
  struct Pair;
  struct Pending {
    Report kind;
    PairKey key;
    Handle<Component> trigger;  // Exit only
    Handle<Component> other;
    Receivers triggerSide, otherSide;
    // Enter and Stay: the pair when the reports were made, good while no
    // pair has ended since (map nodes stay put as others come and go).
    Pair* at = nullptr;
  };
  std::vector<Pending> reports;  // of the step being delivered

  // Candidate pairs not overlapping now whose exact test result is known,
  // with the stamps of both entries then: while neither changes, the result
  // holds untested. Pairs found apart by a step, and the candidates of a
  // scene just placed, tested as it loads (apart or touching: the first
  // step then only reads the answer).
  struct Tested {
    uint64_t triggerVersion = 0, otherVersion = 0;
    uint64_t seenStep = 0;
    bool touching = false;
  };
  std::unordered_map<PairKey, Tested, PairHash> tested;
  uint64_t versionClock = 0;
  uint64_t exactTests = 0;  // made so far (for tests and the benchmark)

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};

  std::unordered_map<const Component*, std::unique_ptr<Entry>> entries;
  // The same entries in creation order: syncing walks them in this order, so
  // the broadphase is built the same way in every run. Kept sorted as
  // entries join and leave (walking a tree anew after every change was a long
  // frame each time the truck's trigger came or went).
  std::vector<Entry*> ordered;
  std::vector<Entry*>::iterator OrderedAt(uint64_t order) {
    return std::lower_bound(ordered.begin(), ordered.end(), order,
                            [](const Entry* x, uint64_t o) { return x->order < o; });
  }
  void SetOrdered(Entry* e) {
    const auto at = OrderedAt(e->order);
    if (at != ordered.end() && (*at)->order == e->order)
      *at = e;
    else
      ordered.insert(at, e);
  }
  void EraseOrdered(uint64_t order) {
    const auto at = OrderedAt(order);
    if (at != ordered.end() && (*at)->order == order) ordered.erase(at);
  }
  std::map<PairKey, Pair> pairs;
  // The same pairs by key, for the step's look-ups (a tree search per
  // candidate was a sixth of a crowded yard's frame).
  using PairIt = std::map<PairKey, Pair>::iterator;
  std::unordered_map<PairKey, PairIt, PairHash> pairAt;

  PairIt FindPair(const PairKey& key) {
    auto it = pairAt.find(key);
    return it == pairAt.end() ? pairs.end() : it->second;
  }
  Pair& AddPair(const PairKey& key) {
    PairIt it = pairs.try_emplace(key).first;
    pairAt.emplace(key, it);
    return it->second;
  }
  PairIt ErasePair(PairIt it) {
    ++erasedPairs;
    pairAt.erase(it->first);
    return pairs.erase(it);
  }
  uint64_t stepCount = 0;
  uint64_t bodiesEpoch = 0;  // goes up whenever a character body joins or leaves
  uint64_t erasedPairs = 0;  // goes up whenever a pair ends
  int64_t syncedFrame = -1;
  std::vector<const Component*> fresh;  // joined since the last sync

  Impl() { world.setForceUpdateAllAabbs(false); }
  ~Impl() {
    for (auto& [c, e] : entries)
      if (e->object) world.removeCollisionObject(e->object.get());
  }

  static Entry* EntryOf(const btCollisionObject* o) {
    return static_cast<Entry*>(o->getUserPointer());
  }

  // The two entries of a broadphase candidate with a trigger in it, the
  // trigger first (of two triggers, the older one); false for any other.
  static bool TriggerSides(const btBroadphasePair& pair, Entry*& a, Entry*& b) {
    a = EntryOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
    b = EntryOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (!a || !b || (!a->trigger && !b->trigger)) return false;
    if (!a->trigger || (b->trigger && b->order < a->order)) std::swap(a, b);
    return true;
  }

  ColliderGeometry CurrentGeometry(const Entry& e) const {
    return e.collider ? e.collider->Geometry() : BodyGeometry(*e.body);
  }

  static float Reach(const ColliderGeometry& g) {
    switch (g.kind) {
      case ColliderGeometry::Box:
        return glm::length(g.halfExtents);
      case ColliderGeometry::Sphere:
        return g.radius;
      case ColliderGeometry::Capsule:
        return std::max(g.radius, g.height * 0.5f);
      case ColliderGeometry::Cylinder:
        return std::sqrt(g.radius * g.radius + g.height * g.height * 0.25f);
      default:
        return 0;
    }
  }

  // Brings one entry to its object's current pose and size.
  void Sync(Entry& e) {
    const ColliderInputs inputs = e.collider ? e.collider->Inputs() : BodyInputs(*e.body);
    const uint64_t transform = e.component->object().transformVersion();
    if (e.object && e.synced && transform == e.transformVersion && inputs == e.inputs) return;
    e.synced = true;
    e.transformVersion = transform;
    e.inputs = inputs;
    const bool trigger = e.collider ? e.collider->isTrigger : false;
    ColliderGeometry g = CurrentGeometry(e);
    if (g.kind != ColliderGeometry::None && !Usable(g)) {
      if (!e.refused)
        Log::Error("physics: " + e.component->object().Path() +
                   ": collider size or place out of bounds; it takes no part until mended");
      e.refused = true;
      if (e.object) world.removeCollisionObject(e.object.get());
      e.object.reset();
      e.shape.reset();
      e.geometry = ColliderGeometry{};
      e.version = ++versionClock;
      return;
    }
    e.refused = false;
    const bool rebuild = !e.object || !SameShape(g, e.geometry) || trigger != e.trigger;
    if (!rebuild && SamePose(g, e.geometry)) return;
    e.version = ++versionClock;
    if (rebuild) {
      if (e.object) world.removeCollisionObject(e.object.get());
      e.object.reset();
      e.shape = MakeShape(g);
      e.trigger = trigger;
      e.geometry = g;
      e.reach = Reach(g);
      if (!e.shape) return;
      e.object = std::make_unique<btCollisionObject>();
      e.object->setCollisionShape(e.shape.get());
      e.object->setUserPointer(&e);
      e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
      e.object->setWorldTransform(btTransform(ToBt(g.rotation), ToBt(g.position)));
      int group = e.body ? kBodyGroup : trigger ? kTriggerGroup : kSolidGroup;
      int mask =
          group == kTriggerGroup ? (kTriggerGroup | kSolidGroup | kBodyGroup) : kTriggerGroup;
      world.addCollisionObject(e.object.get(), group, mask);
      return;
    }
    e.geometry = g;
    e.object->setWorldTransform(btTransform(ToBt(g.rotation), ToBt(g.position)));
    world.updateSingleAabb(e.object.get());
  }

  void SyncAll(int64_t frame) {
    for (size_t i = 0; i < ordered.size(); ++i) Sync(*ordered[i]);
    // A batch of newcomers (a scene just loaded): rebuild the trees, so rays
    // and pair searches walk balanced ones.
    if (fresh.size() >= kRebalanceAfter) broadphase.optimize();
    fresh.clear();
    syncedFrame = frame;
  }

  // Before a query: everything once a frame, and what joined since the last
  // query (whose fields may have been set after it joined).
  void Refresh(int64_t frame) {
    if (syncedFrame != frame) return SyncAll(frame);
    for (const Component* c : fresh)
      if (Entry* e = Find(c)) Sync(*e);
    if (fresh.size() >= kRebalanceAfter) broadphase.optimize();
    fresh.clear();
  }

  // Overlap of two entries, touching included. GJK on the shapes' cores
  // (a sphere's centre, a capsule's segment, a box shrunk by its small
  // margin) gives their distance; the margins are the rest. Cores that
  // intersect need no depth, so EPA never runs.
  static bool Overlap(const Entry& a, const Entry& b) {
    // Shapes whose round bounds are apart cannot touch; two spheres are
    // exact from their centres alone.
    const float apart = glm::distance(a.geometry.position, b.geometry.position);
    if (apart > a.reach + b.reach + 1e-5f) return false;
    if (a.geometry.kind == ColliderGeometry::Sphere && b.geometry.kind == ColliderGeometry::Sphere)
      return apart <= a.geometry.radius + b.geometry.radius + 1e-5f;
    const auto* sa = static_cast<const btConvexShape*>(a.shape.get());
    const auto* sb = static_cast<const btConvexShape*>(b.shape.get());
    const btTransform& ta = a.object->getWorldTransform();
    const btTransform& tb = b.object->getWorldTransform();
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(sa, ta, sb, tb, tb.getOrigin() - ta.getOrigin(), r))
      return r.status == btGjkEpaSolver2::sResults::Penetrating;
    return r.distance - sa->getMargin() - sb->getMargin() <= 1e-5f;
  }

  // The nearest object at or above o with an active character body: the
  // player whose things these are.
  static const SceneObject* BodyOwner(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
      if (auto* b = p->GetComponent<CharacterBody>(); b && b->isShownAndEnabled()) return p;
    return nullptr;
  }

  // Colliders on one object never touch each other, nor do a character
  // body and everything its object carries (held tools, placement previews).
  static bool SameOwner(const Entry& a, const Entry& b) {
    const SceneObject& oa = a.component->object();
    const SceneObject& ob = b.component->object();
    if (&oa == &ob) return true;
    const SceneObject* owner = BodyOwner(oa);
    return owner && owner == BodyOwner(ob);
  }
  // The same two questions the candidate loop asks, answered once a step per
  // entry. The owner is looked for again only when the object or a parent
  // moved or was re-parented (its transform version: the step's sync has
  // just read every candidate's transform), or a body joined or left.
  void SeeThisStep(Entry& e, uint64_t step) const {
    if (e.seenStep == step) return;
    e.seenStep = step;
    KnowOwner(e);
    e.around = StillAround(e.component->object());
  }
  void KnowOwner(Entry& e) const {
    const SceneObject& o = e.component->object();
    const uint64_t transform = o.transformVersion();
    if (!e.ownerKnown || e.ownerTransform != transform || e.ownerEpoch != bodiesEpoch) {
      e.owner = BodyOwner(o);
      e.ownerKnown = true;
      e.ownerTransform = transform;
      e.ownerEpoch = bodiesEpoch;
    }
  }

  Entry* Find(const Component* c) const {
    auto it = entries.find(c);
    return it == entries.end() ? nullptr : it->second.get();
  }
};

namespace {

using Impl = PhysicsWorld::Impl;

uint8_t HookOf(Impl::Report kind) {
  return kind == Impl::Report::Enter  ? kTriggerEnter
         : kind == Impl::Report::Stay ? kTriggerStay
                                      : kTriggerExit;
}

// Tells one side's components that have the hook, from a snapshot of them
// (handlers may add or remove components, or end the pair).
void Deliver(Impl::Report kind, Impl::Receivers& side, SceneObject& to,
             const TriggerContact& contact) {
  const uint8_t hook = HookOf(kind);
  if (side.Resolve(to).empty()) return;
  const std::shared_ptr<const Impl::Receivers::Hooks> hooks = side.hooks;
  for (const auto& [h, mask] : *hooks) {
    if (!(mask & hook)) continue;
    Component* c = h.get();
    if (!c || !c->isShownAndEnabled()) continue;
    switch (kind) {
      case Impl::Report::Enter:
        c->OnTriggerEnter(contact);
        break;
      case Impl::Report::Stay:
        c->OnTriggerStay(contact);
        break;
      case Impl::Report::Exit:
        c->OnTriggerExit(contact);
        break;
    }
  }
}

bool Hears(Impl::Receivers& side, const SceneObject& o, uint8_t hook) {
  for (const auto& [h, mask] : side.Resolve(o))
    if (mask & hook) return true;
  return false;
}

// Tells both sides of an ended pair (the trigger's object first). A side
// hears it while its object is shown and not being removed; the component
// that stopped being active (a switched-off collider) is skipped by Deliver.
void DeliverExit(const Handle<Component>& trigger, const Handle<Component>& other,
                 Impl::Receivers& triggerSide, Impl::Receivers& otherSide) {
  Component* t = trigger.get();
  Component* o = other.get();
  if (!t || !o) return;
  if (StillAround(t->object()))
    Deliver(Impl::Report::Exit, triggerSide, t->object(), TriggerContact{&o->object(), o, t});
  // The first side's handlers may have removed either collider.
  t = trigger.get();
  o = other.get();
  if (!t || !o) return;
  if (StillAround(o->object()))
    Deliver(Impl::Report::Exit, otherSide, o->object(), TriggerContact{&t->object(), t, o});
}

// An Enter or Stay of a pair still going on, to both sides. The pair is
// looked up again after the first side: its handlers may have ended it
// (its Exit is then delivered already) or removed either collider.
// `known` is the pair itself when no pair has ended since the reports were
// made (it is then looked up only if the first side's handlers end one).
void DeliverOngoing(Impl& m, Impl::Report kind, const Impl::PairKey& key, Impl::Pair* known) {
  Impl::Pair* p = known;
  if (!p) {
    auto it = m.FindPair(key);
    if (it == m.pairs.end()) return;
    p = &it->second;
  }
  const uint64_t erased = m.erasedPairs;
  Component* t = p->trigger->component;
  Component* o = p->other->component;
  if (StillAround(t->object()))
    Deliver(kind, p->triggerSide, t->object(), TriggerContact{&o->object(), o, t});
  if (m.erasedPairs != erased) {
    auto it = m.FindPair(key);
    if (it == m.pairs.end()) return;
    p = &it->second;
  }
  if (p->trigger->component != t || p->other->component != o) return;
  if (StillAround(o->object()))
    Deliver(kind, p->otherSide, o->object(), TriggerContact{&t->object(), t, o});
}

}  // namespace

// --- PhysicsWorld --------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  engine.SetService<PhysicsSystem>(this);
  // Pick up what is already active (a world created after a scene loaded).
  std::vector<SceneObject*> stack(engine.roots().begin(), engine.roots().end());
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->shownInHierarchy()) continue;
    for (auto& c : o->components()) {
      if (!c->isShownAndEnabled()) continue;
      if (auto* col = dynamic_cast<Collider*>(c.get())) Add(col);
      if (auto* body = dynamic_cast<CharacterBody*>(c.get())) Add(body);
    }
    for (auto* ch : o->children()) stack.push_back(ch);
  }
}

PhysicsWorld::~PhysicsWorld() {
  if (engine_.physics() == this) engine_.SetService<PhysicsSystem>(nullptr);
}

PhysicsWorld* PhysicsWorld::Of(Engine& engine) {
  return dynamic_cast<PhysicsWorld*>(engine.physics());
}

void PhysicsWorld::Add(Collider* c) {
  if (!c || c->removed() || impl_->Find(c)) return;
  auto e = std::make_unique<Impl::Entry>();
  e->component = c;
  e->collider = c;
  e->order = c->creationOrder();
  Impl::Entry& ref = *e;
  impl_->SetOrdered(&ref);
  impl_->entries.emplace(c, std::move(e));
  impl_->fresh.push_back(ref.component);
}

void PhysicsWorld::Add(CharacterBody* b) {
  if (!b || b->removed() || impl_->Find(b)) return;
  ++impl_->bodiesEpoch;
  auto e = std::make_unique<Impl::Entry>();
  e->component = b;
  e->body = b;
  e->order = b->creationOrder();
  Impl::Entry& ref = *e;
  impl_->SetOrdered(&ref);
  impl_->entries.emplace(b, std::move(e));
  impl_->fresh.push_back(ref.component);
}

namespace {

void RemoveEntry(PhysicsWorld::Impl& impl, const Component* c) {
  auto it = impl.entries.find(c);
  if (it == impl.entries.end()) return;
  PhysicsWorld::Impl::Entry* e = it->second.get();
  // End its overlaps first, so that handlers run against a consistent world.
  std::vector<PhysicsWorld::Impl::Pending> ended;
  for (auto p = impl.pairs.begin(); p != impl.pairs.end();) {
    if (p->second.trigger == e || p->second.other == e) {
      ended.push_back({PhysicsWorld::Impl::Report::Exit, p->first,
                       Handle<Component>(p->second.trigger->component),
                       Handle<Component>(p->second.other->component),
                       std::move(p->second.triggerSide), std::move(p->second.otherSide)});
      p = impl.ErasePair(p);
    } else {
      ++p;
    }
  }
  if (e->object) impl.world.removeCollisionObject(e->object.get());
  impl.EraseOrdered(e->order);
  impl.entries.erase(it);
  for (auto& r : ended) DeliverExit(r.trigger, r.other, r.triggerSide, r.otherSide);
}

}  // namespace

void PhysicsWorld::Remove(Collider* c) {
  RemoveEntry(*impl_, c);
}
void PhysicsWorld::Remove(CharacterBody* b) {
  ++impl_->bodiesEpoch;
  RemoveEntry(*impl_, b);
}
bool PhysicsWorld::Contains(const Collider* c) const {
  return impl_->Find(c) != nullptr;
}
uint64_t PhysicsWorld::exactTestCount() const {
  return impl_->exactTests;
}
size_t PhysicsWorld::overlapCount() const {
  return impl_->pairs.size();
}
size_t PhysicsWorld::colliderCount() const {
  return impl_->entries.size();
}

void PhysicsWorld::ScenePlaced() {
  Impl& m = *impl_;
  m.SyncAll(engine_.time().frameCount);
  // The broadphase files new objects as moving and, two pair searches later,
  // moves the ones that stayed put into its tree of still ones: 1,700
  // removals and insertions. Done here, the first steps do not pay for the
  // load. The pairs found are only Bullet's candidates: the steps test and
  // report them as before.
  for (int i = 0; i < 2; ++i) m.world.computeOverlappingPairs();
  // The first step's exact tests, made now: it finds their answers kept
  // (while neither side changes) and only makes its pairs and reports.
  // The candidates' owners (kept while their transforms and the world's
  // bodies stay the same) are found now too, and the pair tables are made
  // big enough for the overlaps found, so the first step does not grow them.
  btBroadphasePairArray& candidates = m.world.getPairCache()->getOverlappingPairArray();
  size_t touching = 0;
  for (int i = 0; i < candidates.size(); ++i) {
    Impl::Entry *a, *b;
    if (!Impl::TriggerSides(candidates[i], a, b)) continue;
    m.KnowOwner(*a);
    m.KnowOwner(*b);
    const Impl::PairKey key{a->order, b->order};
    if (m.FindPair(key) != m.pairs.end()) continue;
    ++m.exactTests;
    const bool overlap = Impl::Overlap(*a, *b);
    touching += overlap ? 1 : 0;
    m.tested[key] = {a->version, b->version, m.stepCount, overlap};
  }
  m.pairAt.reserve(m.pairs.size() + touching);
  // The queries a character body makes in its first frame (getting out of
  // what it overlaps, sweeping down to the ground) are made once here too,
  // their answers dropped: the first frame then finds Bullet's contact
  // algorithms set up and its code and data near the body at hand.
  for (Impl::Entry* e : m.ordered) {
    if (!e->body || !e->object) continue;
    const Vec3 c = e->geometry.position;
    SweepHit hit;
    Depenetration(c, e->geometry.radius, e->geometry.height, &e->body->object());
    SweepCapsule(c, c - Vec3(0, 0.1f, 0), e->geometry.radius, e->geometry.height, hit,
                 &e->body->object());
  }
}

void PhysicsWorld::Step(float) {
  Impl& m = *impl_;
  m.SyncAll(engine_.time().frameCount);
  m.world.computeOverlappingPairs();
  const uint64_t step = ++m.stepCount;

  // Exact tests for every broadphase candidate with a trigger in it.
  btBroadphasePairArray& candidates = m.world.getPairCache()->getOverlappingPairArray();
  for (int i = 0; i < candidates.size(); ++i) {
    Impl::Entry *a, *b;
    if (!Impl::TriggerSides(candidates[i], a, b)) continue;
    m.SeeThisStep(*a, step);
    m.SeeThisStep(*b, step);
    if (&a->component->object() == &b->component->object() || (a->owner && a->owner == b->owner))
      continue;
    // An object on its way out (removal requested this frame) touches nothing more.
    if (!a->around || !b->around) continue;
    const Impl::PairKey key{a->order, b->order};
    auto known = m.FindPair(key);
    const bool unchanged = known != m.pairs.end() && known->second.trigger == a &&
                           known->second.other == b && known->second.triggerVersion == a->version &&
                           known->second.otherVersion == b->version;
    if (!unchanged) {
      auto was = m.tested.find(key);
      const bool kept = was != m.tested.end() && was->second.triggerVersion == a->version &&
                        was->second.otherVersion == b->version;
      bool touching = kept && was->second.touching;
      if (!kept) {
        ++m.exactTests;
        touching = Impl::Overlap(*a, *b);
      }
      if (!touching) {
        m.tested[key] = {a->version, b->version, step, false};
        continue;
      }
      if (was != m.tested.end()) m.tested.erase(was);
    }
    Impl::Pair& p = known != m.pairs.end() ? known->second : m.AddPair(key);
    p.trigger = a;
    p.other = b;
    p.triggerVersion = a->version;
    p.otherVersion = b->version;
    p.seenStep = step;
  }

  // Now and then, forget pairs the broadphase no longer names.
  if (step % kForgetApartEvery == 0)
    std::erase_if(m.tested,
                  [&](const auto& kv) { return kv.second.seenStep + kForgetApartEvery <= step; });

  // Reports in key order: a new overlap Enters, every overlap Stays, an
  // ended one Exits. A Stay nobody on either side has a hook for is not made.
  std::vector<Impl::Pending>& reports = m.reports;
  reports.clear();
  for (auto it = m.pairs.begin(); it != m.pairs.end();) {
    Impl::Pair& p = it->second;
    if (p.seenStep != step) {
      reports.push_back({Impl::Report::Exit, it->first, Handle<Component>(p.trigger->component),
                         Handle<Component>(p.other->component), std::move(p.triggerSide),
                         std::move(p.otherSide)});
      it = m.ErasePair(it);
      continue;
    }
    if (!p.entered) {
      p.entered = true;
      reports.push_back({Impl::Report::Enter, it->first, {}, {}, {}, {}, &p});
    }
    if (Hears(p.triggerSide, p.trigger->component->object(), kTriggerStay) ||
        Hears(p.otherSide, p.other->component->object(), kTriggerStay))
      reports.push_back({Impl::Report::Stay, it->first, {}, {}, {}, {}, &p});
    ++it;
  }
  const uint64_t erasedAtReports = m.erasedPairs;

  engine_.ProfileLap(FramePhase::Physics);
  // Handlers may hide, show or remove things: an Enter or Stay whose overlap
  // has ended meanwhile (its Exit already delivered) is dropped.
  for (size_t i = 0; i < reports.size(); ++i) {
    Impl::Pending& r = reports[i];
    if (r.kind == Impl::Report::Exit)
      DeliverExit(r.trigger, r.other, r.triggerSide, r.otherSide);
    else
      DeliverOngoing(m, r.kind, r.key, m.erasedPairs == erasedAtReports ? r.at : nullptr);
  }
  reports.clear();
}

// --- Queries -------------------------------------------------------------------

namespace {

// Solid colliders only (never bodies, never triggers), and none that the
// moving body's own object carries: what bodies bump into.
bool IsSolid(const btCollisionObject* o, const SceneObject* self) {
  auto* e = PhysicsWorld::Impl::EntryOf(o);
  return e && e->collider && !e->trigger && !(self && Carries(*self, e->collider->object()));
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, uint32_t layerMask, bool hitTriggers) const {
  hit = RaycastHit{};
  const float len = glm::length(direction);
  if (!(len > 1e-8f) || !(maxDistance > 0) || !std::isfinite(len) || !Finite(origin)) return false;
  if (!std::isfinite(maxDistance)) maxDistance = 1e6f;
  Impl& m = *impl_;
  m.Refresh(engine_.time().frameCount);

  const Vec3 dir = direction / len;
  // The broadphase names what the ray's path crosses; the surfaces are then
  // met exactly, from the colliders' own geometry.
  struct Cb : btBroadphaseRayCallback {
    Vec3 origin, dir;
    float maxT;
    uint32_t mask;
    bool triggers;
    const Impl::Entry* best = nullptr;
    float t = 0;
    Vec3 normal{0};
    bool process(const btBroadphaseProxy* proxy) override {
      auto* e = Impl::EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      if (!e || !e->collider) return true;  // bodies are never hit
      if (e->trigger && !triggers) return true;
      if (!(mask & (1u << e->collider->layer()))) return true;
      // A ray starting inside a volume does not hit it.
      if (GeometryContains(e->geometry, origin)) return true;
      float et;
      Vec3 en;
      if (!GeometryRaycast(e->geometry, origin, dir, maxT, et, en)) return true;
      // Equal distances go to the older collider, whatever order the tree gives.
      if (best && (et > t || (et == t && e->order > best->order))) return true;
      best = e;
      t = et;
      normal = en;
      return true;
    }
  } cb;
  cb.origin = origin;
  cb.dir = dir;
  cb.maxT = maxDistance;
  cb.mask = layerMask;
  cb.triggers = hitTriggers;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  const btVector3 rayDir = ToBt(dir);
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = rayDir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / rayDir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0;
  }
  cb.m_lambda_max = maxDistance;
  m.broadphase.rayTest(from, to, cb);
  if (!cb.best) return false;
  hit.collider = cb.best->collider;
  hit.object = &cb.best->collider->object();
  hit.distance = cb.t;
  hit.point = origin + dir * cb.t;
  hit.normal = cb.normal;
  return true;
}

bool PhysicsWorld::SweepCapsule(const Vec3& from, const Vec3& to, float radius, float height,
                                SweepHit& hit, const SceneObject* self) const {
  hit = SweepHit{};
  const Vec3 delta = to - from;
  if (!(glm::dot(delta, delta) > 1e-12f) || !Finite(delta)) return false;
  Impl& m = *impl_;
  m.Refresh(engine_.time().frameCount);

  const float r = glm::max(radius, 1e-4f);
  btCapsuleShape shape(r, glm::max(0.f, height - 2 * r));
  struct Cb : btCollisionWorld::ConvexResultCallback {
    const SceneObject* owner = nullptr;
    btVector3 dir;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    const btCollisionObject* object = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return IsSolid(static_cast<btCollisionObject*>(proxy->m_clientObject), owner);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
      const btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                              r.m_hitNormalLocal;
      // Surfaces that the capsule moves along or away from do not stop it.
      if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
      if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      normal = n;
      point = r.m_hitPointLocal;
      object = r.m_hitCollisionObject;
      return r.m_hitFraction;
    }
  } cb;
  cb.owner = self;
  cb.dir = ToBt(delta).normalized();
  const btTransform a(btQuaternion::getIdentity(), ToBt(from));
  const btTransform b(btQuaternion::getIdentity(), ToBt(to));
  m.world.convexSweepTest(&shape, a, b, cb);
  if (!cb.object) return false;
  hit.collider = Impl::EntryOf(cb.object)->collider;
  hit.fraction = cb.m_closestHitFraction;
  hit.point = FromBt(cb.point);
  hit.normal = glm::normalize(FromBt(cb.normal));
  return true;
}

Vec3 PhysicsWorld::Depenetration(const Vec3& center, float radius, float height,
                                 const SceneObject* self) const {
  Impl& m = *impl_;
  m.Refresh(engine_.time().frameCount);
  const float r = glm::max(radius, 1e-4f);
  btCapsuleShape shape(r, glm::max(0.f, height - 2 * r));
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  struct Cb : btCollisionWorld::ContactResultCallback {
    const SceneObject* owner = nullptr;
    const btCollisionObject* self;
    btVector3 push{0, 0, 0};
    btScalar deepest = 0;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return IsSolid(static_cast<btCollisionObject*>(proxy->m_clientObject), owner);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      const btScalar d = cp.getDistance();
      if (d >= deepest) return 0;
      deepest = d;
      // The normal points from B to A: push A along it, B against it.
      const btScalar sign = w0->getCollisionObject() == self ? 1 : -1;
      push = cp.m_normalWorldOnB * (-d * sign);
      return 0;
    }
  };
  Vec3 total(0);
  for (int i = 0; i < 4; ++i) {
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center + total)));
    Cb cb;
    cb.owner = self;
    cb.self = &probe;
    m.world.contactTest(&probe, cb);
    if (cb.deepest > -1e-5f) break;
    total += FromBt(cb.push) * 1.001f;
  }
  return total;
}

bool Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, float maxDistance,
             RaycastHit& hit, uint32_t layerMask, bool hitTriggers) {
  hit = RaycastHit{};
  auto* w = PhysicsWorld::Of(engine);
  return w && w->Raycast(origin, direction, maxDistance, hit, layerMask, hitTriggers);
}

}  // namespace yw
