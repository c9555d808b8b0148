#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {
namespace {

// Records every hook it receives into a shared journal.
struct Recorder : Component {
  static constexpr const char* kTypeName = "Recorder";
  static inline std::vector<std::string>* journal = nullptr;
  std::string label = "r";
  Handle<SceneObject> target;
  Handle<Recorder> peer;
  void Note(const char* hook) {
    if (journal) journal->push_back(label + "." + hook);
  }
  void OnCreated() override { Note("created"); }
  void OnShown() override { Note("shown"); }
  void Start() override { Note("start"); }
  void Update() override { Note("update"); }
  void LateUpdate() override { Note("late"); }
  void FixedUpdate() override { Note("fixed"); }
  void OnHidden() override { Note("hidden"); }
  void OnRemoved() override { Note("removed"); }
};

struct Remover : Component {
  static constexpr const char* kTypeName = "Remover";
  Handle<SceneObject> victim;
  bool sawAlive = false;
  void Update() override {
    engine().Destroy(victim.get());
    sawAlive = static_cast<bool>(victim);  // still there during this frame
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Recorder::journal = &journal;
    reg.Add<Recorder>()
        .Field("label", &Recorder::label)
        .Field("target", &Recorder::target)
        .Field("peer", &Recorder::peer);
  }
  void TearDown() override { Recorder::journal = nullptr; }
  Recorder* Add(SceneObject* o, const std::string& label) {
    auto* r = o->AddComponent<Recorder>();
    r->label = label;
    return r;
  }
  std::vector<std::string> Take() {
    auto j = journal;
    journal.clear();
    return j;
  }

  std::vector<std::string> journal;
  Engine engine;
  TypeRegistry& reg = engine.registry();
};

struct Late : Recorder {
  static constexpr const char* kTypeName = "LateRecorder";
};
struct Early : Recorder {
  static constexpr const char* kTypeName = "EarlyRecorder";
};

// Types with a declared place run their per-frame hooks by place whatever
// order they were made in; every other type follows, in creation order, and
// a component made later takes its type's place.
TEST_F(EngineTest, DeclaredFramePlacesComeFirstThenCreationOrder) {
  reg.Add<Late>();
  reg.Add<Early>();
  reg.DeclareFrameOrder({"EarlyRecorder", "LateRecorder"});
  EXPECT_TRUE(reg.errors().empty());
  SceneObject* o = engine.CreateObject("O");
  Add(o, "free1");
  o->AddComponent<Late>()->label = "late1";
  o->AddComponent<Early>()->label = "early1";
  Add(o, "free2");
  engine.RunFrame(0.001f);
  Take();
  engine.RunFrame(0.001f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"early1.update", "late1.update", "free1.update",
                                              "free2.update", "early1.late", "late1.late",
                                              "free1.late", "free2.late"}));
  o->AddComponent<Early>()->label = "early2";
  engine.RunFrame(0.001f);  // its Start
  Take();
  engine.RunFrame(0.001f);
  const auto j = Take();
  EXPECT_EQ(std::vector<std::string>(j.begin(), j.begin() + 5),
            (std::vector<std::string>{"early1.update", "early2.update", "late1.update",
                                      "free1.update", "free2.update"}));

  reg.DeclareFrameOrder({"NoSuchType"});
  ASSERT_EQ(reg.errors().size(), 1u);
  EXPECT_EQ(reg.errors()[0], "frame order: \"NoSuchType\" is not a registered component type");
}

TEST_F(EngineTest, HooksRunInFrameOrderAndCreationOrder) {
  SceneObject* a = engine.CreateObject("A");
  Recorder* ra = Add(a, "a");
  Recorder* rb = Add(engine.CreateObject("B"), "b");
  (void)ra;
  (void)rb;
  // Labels are set after OnCreated, so the first two entries read "r".
  EXPECT_EQ(Take(), (std::vector<std::string>{"r.created", "r.shown", "r.created", "r.shown"}));
  engine.RunFrame(0.02f);  // exactly one fixed step
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.start", "b.start", "a.fixed", "b.fixed",
                                              "a.update", "b.update", "a.late", "b.late"}));
  engine.RunFrame(0.01f);  // half a step: no physics step this frame
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.update", "b.update", "a.late", "b.late"}));
  engine.RunFrame(0.01f);  // the accumulated half makes one step
  EXPECT_EQ(Take().front(), "a.fixed");
}

// Types that override only some hooks are called only for those, in the same
// order as before; one that starts with no Start of its own still runs its
// Update from its first shown frame.
struct UpdateOnly : Component {
  static constexpr const char* kTypeName = "UpdateOnly";
  std::string label = "u";
  void Update() override { Recorder::journal->push_back(label + ".update"); }
};
struct UpdateOnlyChild : UpdateOnly {  // inherits the override
  static constexpr const char* kTypeName = "UpdateOnlyChild";
};
struct Inert : Component {
  static constexpr const char* kTypeName = "Inert";
};
struct Spawner : Component {  // its Start adds a component, which starts in the same pass
  static constexpr const char* kTypeName = "Spawner";
  void Start() override {
    Recorder::journal->push_back("spawner.start");
    object().AddComponent<Recorder>()->label = "spawned";
  }
};
static_assert(FrameHooksOf<UpdateOnly>() == kUpdateHook);
static_assert(FrameHooksOf<UpdateOnlyChild>() == kUpdateHook);
static_assert(FrameHooksOf<Inert>() == kNoFrameHooks);
static_assert(FrameHooksOf<Spawner>() == kStartHook);
static_assert(FrameHooksOf<Recorder>() == kAllFrameHooks);

TEST_F(EngineTest, OnlyTheHooksATypeOverridesAreCalledInTheUsualOrder) {
  SceneObject* o = engine.CreateObject("O");
  SceneObject* hidden = engine.CreateObject("H");
  hidden->SetShown(false);
  Add(o, "a");
  o->AddComponent<UpdateOnly>();
  o->AddComponent<UpdateOnlyChild>()->label = "uc";
  o->AddComponent<Inert>();
  o->AddComponent<Spawner>();
  hidden->AddComponent<UpdateOnly>()->label = "h";
  // Added without its type known: every hook is called.
  auto erased = std::make_unique<UpdateOnly>();
  erased->label = "erased";
  o->AddComponent(std::move(erased), "UpdateOnly");
  Take();
  engine.RunFrame(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.start", "spawner.start", "r.created", "r.shown",
                                              "spawned.start", "a.fixed", "spawned.fixed",
                                              "a.update", "u.update", "uc.update", "erased.update",
                                              "spawned.update", "a.late", "spawned.late"}));
  hidden->SetShown(true);  // shown later: its place is still its creation order
  engine.RunFrame(0.01f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"a.update", "u.update", "uc.update", "h.update",
                                              "erased.update", "spawned.update", "a.late",
                                              "spawned.late"}));
}

TEST_F(EngineTest, HiddenObjectsAndTheirChildrenRunNoHooks) {
  SceneObject* parent = engine.CreateObject("P");
  SceneObject* child = engine.CreateObject("C", parent);
  Add(child, "c");
  engine.RunFrame(0.02f);
  Take();
  parent->SetShown(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.hidden"}));
  EXPECT_FALSE(child->shownInHierarchy());
  engine.RunFrame(0.02f);
  EXPECT_TRUE(Take().empty());
  parent->SetShown(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"c.shown"}));
}

// A branch hidden inside a branch that is hidden and shown again stays as it
// was, all the way down; shown itself, it wakes what is below it.
TEST_F(EngineTest, AHiddenBranchInsideStaysHiddenWhenItsParentIsShownAgain) {
  SceneObject* root = engine.CreateObject("Root");
  Add(root, "root");
  SceneObject* panel = engine.CreateObject("Panel", root);
  SceneObject* text = engine.CreateObject("Text", panel);
  Add(text, "text");
  SceneObject* shownKid = engine.CreateObject("Shown", root);
  Add(shownKid, "kid");
  engine.RunFrame(0.02f);
  Take();
  panel->SetShown(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"text.hidden"}));
  root->SetShown(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"root.hidden", "kid.hidden"}));
  root->SetShown(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"root.shown", "kid.shown"}));
  EXPECT_FALSE(text->shownInHierarchy());
  panel->SetShown(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"text.shown"}));
  EXPECT_TRUE(text->shownInHierarchy());
}

TEST_F(EngineTest, ComponentOnHiddenObjectIsCreatedOnlyWhenFirstShown) {
  SceneObject* o = engine.CreateObject("O");
  o->SetShown(false);
  Add(o, "x");
  engine.RunFrame(0.02f);
  EXPECT_TRUE(Take().empty());
  o->SetShown(true);
  engine.RunFrame(0.02f);
  EXPECT_EQ(Take(), (std::vector<std::string>{"x.created", "x.shown", "x.start", "x.fixed",
                                              "x.update", "x.late"}));
}

TEST_F(EngineTest, RemovalWaitsForTheEndOfTheFrameThenHandlesReadNone) {
  SceneObject* o = engine.CreateObject("O");
  SceneObject* child = engine.CreateObject("Child", o);
  Recorder* r = Add(child, "c");
  Handle<SceneObject> ho(o), hc(child);
  Handle<Recorder> hr(r);

  auto* rm = engine.CreateObject("Killer")->AddComponent<Remover>();
  rm->victim = ho;
  engine.RunFrame(0.02f);
  EXPECT_TRUE(rm->sawAlive);
  EXPECT_FALSE(ho);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  EXPECT_EQ(engine.Find("Child"), nullptr);
  const auto j = Take();
  EXPECT_EQ(j.back(), "c.removed");
}

TEST_F(EngineTest, CopiesCloneTheTreeAndRemapReferencesInsideIt) {
  SceneObject* outside = engine.CreateObject("Outside");
  SceneObject* root = engine.CreateObject("Bag");
  SceneObject* inner = engine.CreateObject("Inner", root);
  root->SetTag("Meshok");
  Recorder* rr = Add(root, "root");
  Recorder* ri = Add(inner, "inner");
  rr->target = inner;    // inside the tree: remapped
  rr->peer = ri;         // inside the tree: remapped
  ri->target = outside;  // outside: kept

  SceneObject* copy = engine.Instantiate(*root, Vec3(1, 2, 3), Quat(1, 0, 0, 0));
  ASSERT_NE(copy, root);
  EXPECT_EQ(copy->tag(), "Meshok");
  EXPECT_EQ(copy->position(), Vec3(1, 2, 3));
  SceneObject* copyInner = copy->FindChild("Inner");
  ASSERT_NE(copyInner, nullptr);
  auto* cr = copy->GetComponent<Recorder>();
  auto* ci = copyInner->GetComponent<Recorder>();
  ASSERT_TRUE(cr && ci);
  EXPECT_EQ(cr->label, "root");
  EXPECT_EQ(cr->target.get(), copyInner);
  EXPECT_EQ(cr->peer.get(), ci);
  EXPECT_EQ(ci->target.get(), outside);
  EXPECT_EQ(engine.CountWithTag("Meshok"), 2u);
}

// A search by type finds derived types too, in creation order, and answers
// the same when asked again for types it has met (the answers are kept per type).
TEST_F(EngineTest, FindComponentMatchesDerivedTypesInCreationOrder) {
  SceneObject* o = engine.CreateObject("O");
  o->AddComponent<UpdateOnly>();
  auto* hidden = engine.CreateObject("H");
  hidden->SetShown(false);
  auto* late = hidden->AddComponent<Late>();
  auto* plain = Add(o, "plain");
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(engine.FindComponent<Recorder>(), late);
    EXPECT_EQ(engine.FindComponent<Recorder>(true), plain);  // shown ones only
    EXPECT_EQ(engine.FindComponent<Late>(), late);
    EXPECT_EQ(engine.FindComponent<Early>(), nullptr);
    EXPECT_NE(engine.FindComponent<UpdateOnly>(), nullptr);
  }
  engine.Destroy(late);
  EXPECT_EQ(engine.FindComponent<Recorder>(), plain);
  EXPECT_EQ(engine.FindComponent<Late>(), nullptr);
}

// The kept lists follow components made after a search (staged ones once
// placed), and removals that shorten the component list before and after
// what a list had taken in.
TEST_F(EngineTest, FindComponentFollowsComponentsMadeAndRemovedAfterASearch) {
  EXPECT_EQ(engine.FindComponent<Late>(), nullptr);
  auto* first = engine.CreateObject("First")->AddComponent<Late>();
  auto* filler = Add(engine.CreateObject("Filler"), "filler");
  EXPECT_EQ(engine.FindComponent<Late>(), first);
  SceneObject* staged = engine.CreateObject("Staged", nullptr, false);
  auto* second = staged->AddComponent<Late>();
  EXPECT_EQ(engine.FindComponent<Late>(), first);
  engine.Destroy(first);                             // removed before the second was taken in
  EXPECT_EQ(engine.FindComponent<Late>(), nullptr);  // the second is not placed yet
  engine.Place(staged);
  EXPECT_EQ(engine.FindComponent<Late>(), second);
  auto* third = engine.CreateObject("Third")->AddComponent<Late>();
  engine.Destroy(&filler->object());
  engine.Destroy(second);
  EXPECT_EQ(engine.FindComponent<Late>(), third);
  EXPECT_EQ(engine.FindComponent<Recorder>(), third);
  EXPECT_EQ(engine.FindComponent<Early>(), nullptr);
}

struct Sweeper : Component {
  static constexpr const char* kTypeName = "Sweeper";
  std::vector<SceneObject*> objects;
  std::vector<Component*> components;
  void Update() override {
    for (auto* o : objects) engine().Destroy(o);
    for (auto* c : components) engine().Destroy(c);
  }
};

// What a frame removed is gone from the objects and from searches by type
// and by type name, whether a few went (taken out one by one) or many (the
// lists swept whole); an object that loses all its components stays.
TEST_F(EngineTest, RemovalsOfAFrameLeaveSearchesAndObjectsRight) {
  for (int removed : {1, 3, 40}) {
    SCOPED_TRACE(removed);
    Engine e;
    auto* sweeper = e.CreateObject("Sweeper")->AddComponent<Sweeper>();
    std::vector<Late*> lates;
    for (int i = 0; i < 50; ++i) {
      SceneObject* o = e.CreateObject("O" + std::to_string(i));
      lates.push_back(o->AddComponent<Late>());
      o->AddComponent<Recorder>();
    }
    SceneObject* keep = e.CreateObject("Keep");
    auto* keptLate = keep->AddComponent<Late>();
    auto* keptRecorder = keep->AddComponent<Recorder>();
    EXPECT_EQ(e.FindComponent<Late>(), lates[0]);
    EXPECT_EQ(e.FindComponentByType("LateRecorder"), lates[0]);
    for (int i = 0; i < removed; ++i) sweeper->objects.push_back(&lates[i]->object());
    sweeper->components = {keptLate, keptRecorder};
    e.RunFrame(0.02f);
    EXPECT_EQ(e.objectCount(), 52u - removed);
    EXPECT_FALSE(keep->removed());
    EXPECT_TRUE(keep->components().empty());
    EXPECT_EQ(e.FindComponent<Late>(), lates[removed]);
    EXPECT_EQ(e.FindComponentByType("LateRecorder"), lates[removed]);
    // Made after the removals, found after the ones made before it.
    for (int i = removed; i < 50; ++i) e.Destroy(&lates[i]->object());
    auto* later = e.CreateObject("Later")->AddComponent<Late>();
    EXPECT_EQ(e.FindComponent<Late>(), later);
    EXPECT_EQ(e.FindComponent<Recorder>(), later);
    EXPECT_EQ(e.FindComponentByType("LateRecorder"), later);
    EXPECT_EQ(e.FindComponentByType("Recorder"), nullptr);
    EXPECT_EQ(e.objectCount(), 3u);
  }
}

TEST_F(EngineTest, TagIndexFollowsShowHideRetagAndRemoval) {
  std::vector<SceneObject*> items;
  for (int i = 0; i < 5; ++i) {
    items.push_back(engine.CreateObject("Item" + std::to_string(i)));
    items.back()->SetTag("Musor");
  }
  EXPECT_EQ(engine.CountWithTag("Musor"), 5u);
  items[0]->SetShown(false);
  EXPECT_EQ(engine.CountWithTag("Musor"), 4u);
  items[1]->SetTag("GR");
  EXPECT_EQ(engine.CountWithTag("Musor"), 3u);
  EXPECT_EQ(engine.CountWithTag("GR"), 1u);
  engine.Destroy(items[2]);
  EXPECT_EQ(engine.CountWithTag("Musor"), 2u);
  items[0]->SetShown(true);
  EXPECT_EQ(engine.CountWithTag("Musor"), 3u);
  // A hidden object keeps its tag but is not found; retagging it while hidden
  // must not put it in the index.
  items[3]->SetShown(false);
  items[3]->SetTag("GR");
  EXPECT_EQ(engine.CountWithTag("GR"), 1u);
  items[3]->SetShown(true);
  EXPECT_EQ(engine.CountWithTag("GR"), 2u);
  for (auto* o : engine.FindAllWithTag("Musor")) EXPECT_EQ(o->tag(), "Musor");
  EXPECT_EQ(engine.Find("Item2"), nullptr);
  EXPECT_EQ(engine.Find("Item4"), items[4]);
  // Children hidden with their parent leave the index too.
  SceneObject* parent = engine.CreateObject("Spot");
  SceneObject* kid = engine.CreateObject("Litter", parent);
  kid->SetTag("Musor");
  EXPECT_EQ(engine.CountWithTag("Musor"), 3u);
  parent->SetShown(false);
  EXPECT_EQ(engine.CountWithTag("Musor"), 2u);
}

TEST_F(EngineTest, GameTimeWaitsStandStillAtScaleZeroWhileRealTimeWaitsGoOn) {
  SceneObject* o = engine.CreateObject("O");
  Recorder* r = Add(o, "r");
  int gameCalls = 0, realCalls = 0, routineSteps = 0;
  engine.scheduler().Invoke(r, "Game", 1.0f, [&] { ++gameCalls; });
  engine.scheduler().Invoke(
      r, "Real", 1.0f, [&] { ++realCalls; }, true);
  auto routine = [](int& steps) -> Routine {
    co_await WaitSeconds{0.5f};
    ++steps;
    co_await WaitRealtime{0.5f};
    ++steps;
  };
  engine.StartRoutine(r, routine(routineSteps));
  engine.SetTimeScale(0);
  for (int i = 0; i < 100; ++i) engine.RunFrame(0.02f);  // 2 s of real time
  EXPECT_EQ(realCalls, 1);
  EXPECT_EQ(gameCalls, 0);
  EXPECT_EQ(routineSteps, 0);
  EXPECT_EQ(engine.time().time, 0.0);
  engine.SetTimeScale(1);
  for (int i = 0; i < 30; ++i) engine.RunFrame(0.02f);  // 0.6 s
  EXPECT_EQ(routineSteps, 1);
  for (int i = 0; i < 30; ++i) engine.RunFrame(0.02f);
  EXPECT_EQ(routineSteps, 2);
  EXPECT_EQ(gameCalls, 1);
}

TEST_F(EngineTest, DelayedCallsAndRoutinesEndWithTheirOwner) {
  SceneObject* o = engine.CreateObject("O");
  Recorder* r = Add(o, "r");
  int calls = 0, steps = 0;
  engine.scheduler().Invoke(r, "Later", 0.1f, [&] { ++calls; });
  auto loop = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  };
  engine.StartRoutine(r, loop(steps));
  engine.Destroy(o);
  for (int i = 0; i < 20; ++i) engine.RunFrame(0.02f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(steps, 1);  // ran to its first wait, then ended with the owner
  EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

// Counts the copies of itself alive: a copy destroyed twice shows as fewer
// than none.
struct Counted {
  static inline int alive = 0;
  std::string payload = std::string(64, 'p');  // owns memory, as captured names do
  Counted() { ++alive; }
  Counted(const Counted& o) : payload(o.payload) { ++alive; }
  Counted(Counted&& o) noexcept : payload(std::move(o.payload)) { ++alive; }
  ~Counted() { --alive; }
};

TEST_F(EngineTest, WaitUntilResumesInTheFirstFrameItsPredicateHoldsAndFreesItsCapturesOnce) {
  SceneObject* o = engine.CreateObject("O");
  Recorder* r = Add(o, "r");
  int ready = 0, steps = 0;
  auto routine = [](const int& ready, int& steps) -> Routine {
    Counted owned;
    auto named = [owned, &ready] { return ready >= 1 && owned.payload.size() == 64; };
    co_await WaitUntil{named};
    ++steps;
    std::function<bool()> fn = [owned, &ready] { return ready >= 2; };
    co_await WaitUntil{fn};
    ++steps;
    co_await WaitUntil{[&ready] { return ready >= 3; }};  // owns nothing: written in place
    ++steps;
    fn = nullptr;
    co_await WaitUntil{fn};  // empty: goes on in the next frame
    ++steps;
  };
  engine.StartRoutine(r, routine(ready, steps));
  for (int want = 1; want <= 3; ++want) {
    engine.RunFrame(0.02f);
    engine.RunFrame(0.02f);
    EXPECT_EQ(steps, want - 1) << "waited while the predicate was false";
    ready = want;
    engine.RunFrame(0.02f);
    EXPECT_EQ(steps, want) << "resumed in the first frame it held";
  }
  engine.RunFrame(0.02f);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(engine.scheduler().routineCount(), 0u);
  EXPECT_EQ(Counted::alive, 0) << "every copy of the captures freed exactly once";

  // A predicate that owns something is refused when written in place.
  auto owning = [c = Counted()] { return c.payload.empty(); };
  static_assert(std::is_constructible_v<WaitUntil, decltype(owning)&>);
  static_assert(!std::is_constructible_v<WaitUntil, decltype(owning)>);
  static_assert(!std::is_constructible_v<WaitUntil, std::function<bool()>>);
  static_assert(std::is_constructible_v<WaitUntil, bool (*)()>);
}

// Runs the given callbacks from its hooks.
struct Hook : Component {
  static constexpr const char* kTypeName = "Hook";
  std::function<void(Hook&)> onCreated, onHidden, onRemoved;
  void OnCreated() override {
    if (onCreated) onCreated(*this);
  }
  void OnHidden() override {
    if (onHidden) onHidden(*this);
  }
  void OnRemoved() override {
    if (onRemoved) onRemoved(*this);
  }
};

TEST_F(EngineTest, RemovalsAskedForByHooksOutsideAFrameNeverPullTheWalkingTree) {
  // A tree placed outside a frame (a scene load): a hook removes a later sibling.
  SceneObject* root = engine.CreateObject("Root", nullptr, false);
  SceneObject* a = engine.CreateObject("A", root, false);
  SceneObject* b = engine.CreateObject("B", root, false);
  Add(b, "b");
  a->AddComponent<Hook>()->onCreated = [b](Hook& h) { h.engine().Destroy(b); };
  engine.Place(root);
  EXPECT_EQ(engine.Find("B"), nullptr);
  EXPECT_TRUE(Take().empty());  // b never came in
  EXPECT_EQ(root->children().size(), 1u);

  // An object that removes itself while its components are being created.
  SceneObject* self = engine.CreateObject("Self", nullptr, false);
  self->AddComponent<Hook>()->onCreated = [](Hook& h) { h.engine().Destroy(&h.object()); };
  Add(self, "after");
  Handle<SceneObject> hs(self);
  engine.Place(self);
  EXPECT_FALSE(hs);
  EXPECT_TRUE(Take().empty());
  engine.RunFrame(0.02f);
  EXPECT_EQ(engine.objectCount(), 2u);
}

TEST_F(EngineTest, RemovalHooksCannotReviveMoveOrGrowTheTreeBeingRemoved) {
  SceneObject* keep = engine.CreateObject("Keep");
  SceneObject* root = engine.CreateObject("Root");
  SceneObject* litter = engine.CreateObject("Litter", root);
  litter->SetTag("Musor");
  SceneObject* kid = engine.CreateObject("Kid", root);
  auto* h = engine.CreateObject("Watcher", root)->AddComponent<Hook>();
  // Hooks that show an already hidden part of the tree, grow it, or move part of it out.
  h->onHidden = [litter](Hook& self) {
    litter->SetShown(false);
    litter->SetShown(true);
    self.engine().CreateObject("Late", &self.object())->SetTag("Musor");
    self.object().AddComponent<Hook>();
  };
  h->onRemoved = [kid, keep](Hook&) { kid->SetParent(keep); };
  engine.Destroy(root);
  EXPECT_EQ(engine.CountWithTag("Musor"), 0u);
  EXPECT_EQ(engine.FindWithTag("Musor"), nullptr);
  EXPECT_EQ(engine.Find("Late"), nullptr);
  EXPECT_TRUE(keep->children().empty());
  engine.RunFrame(0.02f);
  EXPECT_EQ(engine.objectCount(), 1u);
  EXPECT_EQ(engine.roots(), (std::vector<SceneObject*>{keep}));
}

TEST_F(EngineTest, CallsCancelledByAnEarlierCallOfTheSamePassDoNotRun) {
  Recorder* r = Add(engine.CreateObject("O"), "r");
  int once = 0, repeating = 0;
  engine.scheduler().Invoke(r, "Cancel", 0.01f, [&] {
    engine.scheduler().CancelInvoke(r, "Once");
    engine.scheduler().CancelInvoke(r, "Again");
  });
  engine.scheduler().Invoke(r, "Once", 0.01f, [&] { ++once; });
  engine.scheduler().Invoke(
      r, "Again", 0.01f, [&] { ++repeating; }, false, 0.01f);
  for (int i = 0; i < 5; ++i) engine.RunFrame(0.02f);
  EXPECT_EQ(once, 0);
  EXPECT_EQ(repeating, 0);
  EXPECT_FALSE(engine.scheduler().IsInvoking(r, "Once"));
}

TEST(MathTest, EulerAnglesRoundTripInZXYOrder) {
  const Vec3 cases[] = {{0, 0, 0},      {10, 20, 30},    {45, 300, 5}, {80, 179, 359},
                        {350, 90, 270}, {0.5f, 0, 0.5f}, {60, 0, 0},   {0, 0, 120}};
  for (const Vec3& e : cases) {
    const Vec3 back = EulerFromQuat(QuatFromEuler(e));
    for (int i = 0; i < 3; ++i) {
      float d = std::fabs(back[i] - e[i]);
      d = std::min(d, 360 - d);
      EXPECT_LT(d, 1e-3f) << "angle " << i << " of (" << e.x << "," << e.y << "," << e.z << ")";
      EXPECT_GE(back[i], 0.0f);
      EXPECT_LT(back[i], 360.0f);
    }
  }
  // Straight up or down the angles are not unique; reading back keeps the rotation.
  for (const Vec3& e : {Vec3(90, 30, 20), Vec3(270, 10, 50)}) {
    const Quat q = QuatFromEuler(e);
    EXPECT_GT(std::fabs(glm::dot(q, QuatFromEuler(EulerFromQuat(q)))), 0.99999f);
  }
  // Negative input reads back in 0..360.
  EXPECT_NEAR(EulerFromQuat(QuatFromEuler(Vec3(0, -90, 0))).y, 270.0f, 1e-3f);
  // Z is applied first, then X, then Y: a point on +Y rolled by Z 90 lands on -X,
  // then Y 90 turns -X to +Z.
  const Vec3 p = QuatFromEuler(Vec3(0, 90, 90)) * Vec3(0, 1, 0);
  EXPECT_NEAR(p.x, 0, 1e-5f);
  EXPECT_NEAR(p.z, 1, 1e-5f);
}

TEST(MathTest, WorldTransformFollowsParents) {
  Engine engine;
  SceneObject* parent = engine.CreateObject("P");
  parent->SetLocalPosition(Vec3(10, 0, 0));
  parent->SetLocalEulerAngles(Vec3(0, 90, 0));
  SceneObject* child = engine.CreateObject("C", parent);
  child->SetLocalPosition(Vec3(0, 0, 1));  // parent's forward, which is world +X
  EXPECT_NEAR(child->position().x, 11, 1e-5f);
  child->SetParent(nullptr);  // keeps the world pose
  EXPECT_NEAR(child->position().x, 11, 1e-5f);
  EXPECT_NEAR(child->eulerAngles().y, 90, 1e-3f);
}

// World values worked out from the local ones, the slow way, to check what
// the objects keep between changes.
Mat4 WorldFromLocals(const SceneObject& o) {
  const Mat4 local = glm::translate(Mat4(1), o.localPosition()) *
                     glm::mat4_cast(o.localRotation()) * glm::scale(Mat4(1), o.localScale());
  return o.parent() ? WorldFromLocals(*o.parent()) * local : local;
}

void ExpectWorldFresh(const SceneObject& o, const std::string& after) {
  const Mat4 want = WorldFromLocals(o);
  const Mat4 got = o.localToWorld();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(got[c][r], want[c][r], 1e-4f) << o.name() << " after " << after;
  EXPECT_NEAR(glm::distance(o.position(), Vec3(want[3])), 0, 1e-4f)
      << o.name() << " after " << after;
  Quat q = o.localRotation();
  Vec3 s = o.localScale();
  for (const SceneObject* p = o.parent(); p; p = p->parent()) {
    q = p->localRotation() * q;
    s = p->localScale() * s;
  }
  EXPECT_GT(std::fabs(glm::dot(o.rotation(), glm::normalize(q))), 0.99999f)
      << o.name() << " after " << after;
  EXPECT_NEAR(glm::distance(o.lossyScale(), s), 0, 1e-5f) << o.name() << " after " << after;
}

// Every kind of change reaches the world values of the object and of all
// that it carries, however deep, after they were read (and kept) before it.
TEST(MathTest, KeptWorldValuesFollowEveryChangeDownTheTree) {
  Engine engine;
  SceneObject* top = engine.CreateObject("Top");
  SceneObject* mid = engine.CreateObject("Mid", top);
  SceneObject* leaf = engine.CreateObject("Leaf", mid);
  SceneObject* other = engine.CreateObject("Other");
  top->SetLocalPosition(Vec3(1, 2, 3));
  mid->SetLocalEulerAngles(Vec3(0, 90, 0));
  leaf->SetLocalPosition(Vec3(0, 0, 2));
  other->SetLocalPosition(Vec3(-5, 0, 0));
  other->SetLocalScale(Vec3(2));
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"moving the top", [&] { top->SetLocalPosition(Vec3(4, 0, -1)); }},
      {"turning the middle", [&] { mid->SetLocalEulerAngles(Vec3(30, 45, 0)); }},
      {"scaling the top", [&] { top->SetLocalScale(Vec3(2, 1, 0.5f)); }},
      {"placing the leaf in the world", [&] { leaf->SetPosition(Vec3(7, 7, 7)); }},
      {"turning the leaf in the world", [&] { leaf->SetRotation(QuatFromEuler(Vec3(0, 10, 0))); }},
      {"pointing the middle", [&] { mid->LookAt(Vec3(0, 5, 9)); }},
      {"moving the middle under another", [&] { mid->SetParent(other, false); }},
      {"moving the new parent", [&] { other->SetLocalPosition(Vec3(0, 3, 0)); }},
      {"moving the middle back, keeping its pose", [&] { mid->SetParent(top); }},
      {"hiding, moving and showing the top",
       [&] {
         top->SetShown(false);
         top->SetLocalPosition(Vec3(-2, 0, 0));
         top->SetShown(true);
       }},
      {"taking the leaf out to the root", [&] { leaf->SetParent(nullptr); }},
      {"putting the leaf back", [&] { leaf->SetParent(mid, false); }},
  };
  for (const auto& [what, change] : changes) {
    for (const SceneObject* o : {top, mid, leaf, other}) (void)o->localToWorld();
    const uint64_t before = leaf->transformVersion();
    change();
    for (const SceneObject* o : {top, mid, leaf, other}) ExpectWorldFresh(*o, what);
    EXPECT_NE(leaf->transformVersion(), before) << what;
  }
  // Reading, or setting a value it already has, changes nothing.
  const uint64_t now = leaf->transformVersion();
  (void)leaf->position();
  mid->SetLocalPosition(mid->localPosition());
  EXPECT_EQ(leaf->transformVersion(), now);
  // A copy stands where the original does; removing a parent leaves its child's
  // last pose readable within the call.
  SceneObject* copy = engine.Instantiate(*top, nullptr);
  ExpectWorldFresh(*copy->FindChild("Mid/Leaf"), "copying");
  EXPECT_NEAR(glm::distance(copy->FindChild("Mid/Leaf")->position(), leaf->position()), 0, 1e-5f);
  engine.Destroy(other);
  ExpectWorldFresh(*other, "removing");
}

}  // namespace
}  // namespace yw
