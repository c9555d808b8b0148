// Trigger reports: enter once, stay every step, exit once, to both objects'
// components in a stable order, and an exit for whatever stops taking part
// while inside a volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Shape.h"
#include "tests/platform/physics/PhysicsFixture.h"

namespace yw::test {
namespace {

using Events = std::vector<std::string>;

// Writes "Own enter Other" lines for every report its object hears.
class Recorder : public Component {
 public:
  static constexpr const char* kTypeName = "Recorder";
  Events* events = nullptr;
  void OnTriggerEnter(const TriggerContact& c) override { Note("enter", c); }
  void OnTriggerStay(const TriggerContact& c) override { Note("stay", c); }
  void OnTriggerExit(const TriggerContact& c) override { Note("exit", c); }

 private:
  void Note(const char* kind, const TriggerContact& c) {
    events->push_back(object().name() + " " + kind + " " + c.other->name());
  }
};

class TriggerTest : public PhysicsTest {
 protected:
  TriggerTest() {
    volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    visitor = Sphere("Ball", {10, 0, 0}, 0.5f);
    Listen(volume);
    Listen(visitor);
  }
  void Listen(Component* c) { c->object().AddComponent<Recorder>()->events = &events; }
  // Runs n frames of one physics step each and returns what they reported.
  Events Steps(int n) {
    events.clear();
    Frames(n);
    return events;
  }
  Events Now(const std::function<void()>& act) {
    events.clear();
    act();
    return events;
  }

  Events events;
  BoxCollider* volume;
  SphereCollider* visitor;
};

// Colliders leaving and joining the world (hidden, switched off, shown
// again, several in one frame) keep every collider that is in it followed:
// each one moved into the volume afterwards is reported there.
TEST_F(TriggerTest, CollidersLeavingAndJoiningKeepTheOthersFollowed) {
  std::vector<SphereCollider*> balls;
  for (int i = 0; i < 6; ++i)
    balls.push_back(Sphere("B" + std::to_string(i), {10.0f + 3 * i, 0, 0}, 0.2f));
  Frames(1);
  balls[2]->object().SetShown(false);
  balls[4]->object().SetShown(false);
  Frames(1);
  balls[0]->SetEnabled(false);
  balls[4]->object().SetShown(true);
  Frames(1);
  balls[0]->SetEnabled(true);
  balls[5]->object().SetShown(false);
  balls[5]->object().SetShown(true);
  Frames(1);
  for (int i = 0; i < 6; ++i) balls[i]->object().SetPosition({-0.8f + 0.3f * i, 0, 0});
  Events entered;
  for (const auto& e : Steps(1))
    if (e.rfind("Volume enter", 0) == 0) entered.push_back(e);
  EXPECT_EQ(entered, (Events{"Volume enter B0", "Volume enter B1", "Volume enter B3",
                             "Volume enter B4", "Volume enter B5"}));
}

TEST_F(TriggerTest, EnterOnceStayEveryStepExitOnceToBothObjects) {
  EXPECT_EQ(Steps(2), Events{});
  visitor->object().SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Steps(1), (Events{"Volume enter Ball", "Ball enter Volume", "Volume stay Ball",
                              "Ball stay Volume"}));
  EXPECT_EQ(Steps(2), (Events{"Volume stay Ball", "Ball stay Volume", "Volume stay Ball",
                              "Ball stay Volume"}));
  EXPECT_EQ(world.overlapCount(), 1u);
  // Touching the surface still counts; a hair beyond it does not.
  visitor->object().SetPosition({1.5f, 0, 0});
  EXPECT_EQ(Steps(1), (Events{"Volume stay Ball", "Ball stay Volume"}));
  visitor->object().SetPosition({1.52f, 0, 0});
  EXPECT_EQ(Steps(1), (Events{"Volume exit Ball", "Ball exit Volume"}));
  EXPECT_EQ(Steps(3), Events{});
  EXPECT_EQ(world.overlapCount(), 0u);
}

// Only what a type overrides is called: an Enter-only listener never hears a
// Stay, and a listener added to an object in the middle of an overlap hears
// that overlap's next report.
class EnterOnly : public Component {
 public:
  static constexpr const char* kTypeName = "EnterOnly";
  Events* events = nullptr;
  void OnTriggerEnter(const TriggerContact& c) override {
    events->push_back(object().name() + " first touch " + c.other->name());
  }
};
class Quiet : public Component {
 public:
  static constexpr const char* kTypeName = "Quiet";
};
class QuietRecorder : public Recorder {};

TEST_F(TriggerTest, ReportsReachOnlyTheHooksATypeOverridesAndListenersAddedMidway) {
  EXPECT_EQ(TriggerHooksOf<Quiet>(), kNoTriggerHooks);
  EXPECT_EQ(TriggerHooksOf<EnterOnly>(), kTriggerEnter);
  EXPECT_EQ(TriggerHooksOf<QuietRecorder>(), kAllTriggerHooks);  // inherited overrides count
  EXPECT_EQ(volume->object().AddComponent<Quiet>()->triggerHooks(), kNoTriggerHooks);
  SceneObject* gate = &Box("Gate", {10, 0, 0}, {2, 2, 2}, true)->object();
  gate->AddComponent<EnterOnly>()->events = &events;
  visitor->object().SetPosition({10, 0, 0});  // in the gate only
  EXPECT_EQ(Steps(1), (Events{"Gate first touch Ball", "Ball enter Gate", "Ball stay Gate"}));
  EXPECT_EQ(Steps(1), (Events{"Ball stay Gate"}));
  Listen(gate->GetComponent<BoxCollider>());
  EXPECT_EQ(Steps(1), (Events{"Gate stay Ball", "Ball stay Gate"}));
}

TEST_F(TriggerTest, EveryShapeOverlapsUpToTouchingAndNotBeyond) {
  // Visitors east of the 2 m volume (face at x = 1), `reach` from their
  // origin to their west side.
  struct Case {
    const char* name;
    std::function<Component*(SceneObject*)> make;
    float reach;
  } cases[] = {
      {"sphere", [](SceneObject* o) { return o->AddComponent<SphereCollider>(); }, 0.5f},
      {"box",
       [](SceneObject* o) {
         o->SetEulerAngles({0, 45, 0});  // an edge first
         return o->AddComponent<BoxCollider>();
       },
       std::sqrt(0.5f)},
      {"lying capsule",
       [](SceneObject* o) {
         auto* c = o->AddComponent<CapsuleCollider>();
         c->radius = 0.3f;
         c->direction = 0;
         return c;
       },
       1},
      {"player body", [](SceneObject* o) { return o->AddComponent<CharacterBody>(); }, 0.35f},
      {"cylinder shape",
       [](SceneObject* o) {
         auto* shape = o->AddComponent<Shape>();
         shape->kind = Shape::Cylinder;
         shape->size = {0.8f, 1, 0.8f};
         return o->AddComponent<MeshCollider>();
       },
       0.4f},
  };
  visitor->object().SetShown(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = engine.CreateObject(c.name);
    o->SetPosition({1 + c.reach - 0.001f, 0, 0});
    c.make(o);
    Frames(1);
    EXPECT_EQ(world.overlapCount(), 1u);
    o->SetPosition({1 + c.reach + 0.01f, 0, 0});
    Frames(1);
    EXPECT_EQ(world.overlapCount(), 0u);
    engine.Destroy(o);
  }
}

TEST_F(TriggerTest, ReportsFollowCreationOrderNotNamesOrPositions) {
  // Two volumes apart, two big balls spanning both; "A" is made after "B".
  volume->object().SetPosition({-2, 0, 0});
  BoxCollider* second = Box("Second", {2, 0, 0}, {2, 2, 2}, true);
  Listen(second);
  visitor->object().SetName("B");
  visitor->radius = 1.5f;
  visitor->object().SetPosition({0, 0, 0});
  SphereCollider* a = Sphere("A", {0, 0, 0.1f}, 1.5f);
  Listen(a);
  const Events once = {"Volume enter B", "B enter Volume", "Volume stay B", "B stay Volume",
                       "Volume enter A", "A enter Volume", "Volume stay A", "A stay Volume",
                       "Second enter B", "B enter Second", "Second stay B", "B stay Second",
                       "Second enter A", "A enter Second", "Second stay A", "A stay Second"};
  EXPECT_EQ(Steps(1), once);
  // The same order again after everything moved about (and back).
  for (auto* o : {&volume->object(), &second->object(), &a->object()}) o->SetShown(false);
  for (auto* o : {&a->object(), &second->object(), &volume->object()}) o->SetShown(true);
  visitor->object().SetShown(false);
  visitor->object().SetShown(true);
  EXPECT_EQ(Steps(1), once);
}

TEST_F(TriggerTest, TwoTriggersReportToEachOtherOnce) {
  BoxCollider* other = Box("Other", {1, 0, 0}, {2, 2, 2}, true);
  Listen(other);
  EXPECT_EQ(Steps(1), (Events{"Volume enter Other", "Other enter Volume", "Volume stay Other",
                              "Other stay Volume"}));
  other->object().SetPosition({5, 0, 0});
  EXPECT_EQ(Steps(1), (Events{"Volume exit Other", "Other exit Volume"}));
}

TEST_F(TriggerTest, CollidersOnOneObjectNeverTouchEachOther) {
  visitor->object().SetPosition({0, 5, 0});
  volume->object().AddComponent<SphereCollider>()->radius = 0.5f;
  EXPECT_EQ(Steps(2), Events{});
}

// What stops taking part while inside, who hears the exit, and whether
// bringing it back reports a new enter.
TEST_F(TriggerTest, LeavingWhileInsideReportsOneExitAndComingBackEntersAgain) {
  struct Case {
    const char* name;
    std::function<void()> leave, comeBack;  // comeBack null: gone for good
    Events exit;
  };
  auto ball = [this] { return &visitor->object(); };
  auto vol = [this] { return &volume->object(); };
  const Case cases[] = {
      {"hide the ball",
       [&] { ball()->SetShown(false); },
       [&] { ball()->SetShown(true); },
       {"Volume exit Ball"}},
      {"switch off the ball's collider",
       [this] { visitor->SetEnabled(false); },
       [this] { visitor->SetEnabled(true); },
       {"Volume exit Ball", "Ball exit Volume"}},
      {"hide the ball's parent",
       [&] {
         SceneObject* p = engine.CreateObject("Parent");
         ball()->SetParent(p);
         p->SetShown(false);
       },
       [&] { ball()->parent()->SetShown(true); },
       {"Volume exit Ball"}},
      {"hide the volume",
       [&] { vol()->SetShown(false); },
       [&] { vol()->SetShown(true); },
       {"Ball exit Volume"}},
      {"switch off the volume",
       [this] { volume->SetEnabled(false); },
       [this] { volume->SetEnabled(true); },
       {"Volume exit Ball", "Ball exit Volume"}},
      {"remove the ball", [&] { engine.Destroy(ball()); }, nullptr, {"Volume exit Ball"}},
      {"remove the ball's collider",
       [this] { engine.Destroy(visitor); },
       nullptr,
       {"Volume exit Ball", "Ball exit Volume"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh pair for every case.
    engine.Clear();
    events.clear();
    volume = Box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    visitor = Sphere("Ball", {0.5f, 0, 0}, 0.5f);
    Listen(volume);
    Listen(visitor);
    Steps(2);
    ASSERT_EQ(world.overlapCount(), 1u);

    EXPECT_EQ(Now([&] { c.leave(); }), c.exit);
    EXPECT_EQ(world.overlapCount(), 0u);
    EXPECT_EQ(Steps(2), Events{});
    if (!c.comeBack) continue;
    EXPECT_EQ(Now([&] { c.comeBack(); }), Events{});
    EXPECT_EQ(Steps(1), (Events{"Volume enter Ball", "Ball enter Volume", "Volume stay Ball",
                                "Ball stay Volume"}));
  }
}

// Removes its own object from a trigger report, in the middle of a frame.
class LeaveOnEnter : public Component {
 public:
  static constexpr const char* kTypeName = "LeaveOnEnter";
  void OnTriggerEnter(const TriggerContact&) override { engine().Destroy(&object()); }
};

TEST_F(TriggerTest, AnObjectRemovedDuringAFrameExitsOnceAndHearsNothingMore) {
  visitor->object().AddComponent<LeaveOnEnter>();
  visitor->object().SetPosition({0.5f, 0, 0});
  // Its own enter arrives (it asked for removal then); the volume hears the
  // exit once, at the end of the frame.
  EXPECT_EQ(Steps(1), (Events{"Volume enter Ball", "Ball enter Volume", "Volume stay Ball",
                              "Volume exit Ball"}));
  EXPECT_EQ(Steps(2), Events{});
}

TEST_F(TriggerTest, AStepInTheSameFrameAfterARemovalRequestReportsTheExit) {
  visitor->object().AddComponent<LeaveOnEnter>();
  visitor->object().SetPosition({0.5f, 0, 0});
  events.clear();
  engine.RunFrame(0.04f);  // two physics steps in one frame
  EXPECT_EQ(events, (Events{"Volume enter Ball", "Ball enter Volume", "Volume stay Ball",
                            "Volume exit Ball"}));
}

TEST_F(TriggerTest, ThePlayersBodyEntersVolumesButNotItsOwnHeldTools) {
  SceneObject* player = engine.CreateObject("Player");
  player->SetPosition({-10, 0, 0});
  player->AddComponent<CharacterBody>();
  Listen(player->GetComponent<CharacterBody>());
  // A tool trigger carried by the player touches the body all the time.
  SceneObject* tool = engine.CreateObject("Rake", engine.CreateObject("Hand", player));
  tool->SetLocalPosition({0, 1, 0});
  tool->AddComponent<BoxCollider>()->isTrigger = true;
  Listen(tool->GetComponent<BoxCollider>());
  // And so does a placement preview the player carries; the two leave each other alone.
  SceneObject* preview = engine.CreateObject("Preview", player);
  preview->SetLocalPosition({0, 1, 0.5f});
  preview->AddComponent<BoxCollider>()->isTrigger = true;
  EXPECT_EQ(Steps(1), Events{});

  player->GetComponent<CharacterBody>()->Move({10, 0, 0});
  // The volume meets the body (the player's side names the player), and the
  // carried rake and preview, triggers themselves, meet the volume.
  EXPECT_EQ(Steps(1), (Events{"Volume enter Player", "Player enter Volume", "Volume stay Player",
                              "Player stay Volume", "Volume enter Rake", "Rake enter Volume",
                              "Volume stay Rake", "Rake stay Volume", "Volume enter Preview",
                              "Volume stay Preview"}));
}

TEST_F(TriggerTest, AColliderTurnedIntoATriggerAtRunTimeCountsFromTheNextStep) {
  SphereCollider* ball2 = Sphere("Ball2", {0, 5, 0}, 0.5f);
  Listen(ball2);
  visitor->object().SetPosition({0, 4.5f, 0});  // touches Ball2, not the volume
  EXPECT_EQ(Steps(1), Events{});
  ball2->isTrigger = true;
  EXPECT_EQ(Steps(1),
            (Events{"Ball2 enter Ball", "Ball enter Ball2", "Ball2 stay Ball", "Ball stay Ball2"}));
}

// Pairs whose colliders neither move nor change are not tested again, whether
// they touch or are apart; any change, even one made while hidden, is tested.
TEST_F(TriggerTest, OnlyPairsThatChangedAreTestedAgain) {
  const Events enter{"Volume enter Ball", "Ball enter Volume", "Volume stay Ball",
                     "Ball stay Volume"};
  const Events stay{"Volume stay Ball", "Ball stay Volume"};
  auto tests = [this] { return world.exactTestCount(); };
  SceneObject& ball = visitor->object();

  // Apart, though their bounds overlap: past the box's corner.
  ball.SetPosition({1.3f, 1.3f, 1.3f});
  EXPECT_EQ(Steps(1), Events{});
  const uint64_t first = tests();
  EXPECT_GT(first, 0u);
  EXPECT_EQ(Steps(10), Events{});
  EXPECT_EQ(tests(), first);

  // Moved while hidden to where it touches: it comes back and enters.
  ball.SetShown(false);
  EXPECT_EQ(Steps(1), Events{});
  ball.SetPosition({1.2f, 1.2f, 1.2f});
  ball.SetShown(true);
  EXPECT_EQ(Steps(1), enter);
  EXPECT_EQ(tests(), first + 1);

  // A turn worked out up a parent chain, whose quaternion is not of length
  // one in floats, is still the same turn from step to step.
  SceneObject* holder = engine.CreateObject("Holder");
  volume->object().SetParent(holder);
  auto length = [this] {
    const Quat q = volume->object().rotation();
    return glm::dot(q, q);
  };
  for (float deg = 1; deg < 90 && length() >= 1.0f; deg += 1) {
    holder->SetRotation(glm::angleAxis(glm::radians(deg), glm::normalize(Vec3(1, 2, 3))));
    volume->object().SetLocalRotation(glm::angleAxis(glm::radians(2 * deg), Vec3(0, 1, 0)));
  }
  ASSERT_LT(length(), 1.0f);
  ball.SetPosition({0.5f, 0, 0});
  EXPECT_EQ(Steps(1), stay);
  const uint64_t turned = tests();
  EXPECT_EQ(Steps(10).size(), 20u);
  EXPECT_EQ(tests(), turned);
}

// A step re-reads a collider only when something it is made of changed: its
// object's or a parent's transform, or its own fields (or the Shape a mesh
// collider copies). Each change below brings an object that was apart into
// the volume, after steps in which it stood still.
TEST_F(TriggerTest, AnyChangeToWhatAColliderIsMadeOfReachesTheNextStep) {
  struct Case {
    const char* name;
    std::function<Component*(SceneObject&)> make;  // on an object standing at (3, 0, 0)
    std::function<void(Component&)> change;
  };
  auto sphere = [](SceneObject& o) {
    auto* c = o.AddComponent<SphereCollider>();
    c->radius = 0.5f;
    return c;
  };
  auto capsule = [](int direction, float height) {
    return [=](SceneObject& o) {
      auto* c = o.AddComponent<CapsuleCollider>();
      c->radius = 0.3f;
      c->height = height;
      c->direction = direction;
      return c;
    };
  };
  const std::vector<Case> cases = {
      {"GrandparentMoved", sphere,
       [](Component& c) {
         c.object().parent()->parent()->SetPosition({0, 0, 0});
       }},
      {"GrandparentScaled", sphere,
       [](Component& c) { c.object().parent()->parent()->SetLocalScale(Vec3(5)); }},
      {"Radius", sphere, [](Component& c) { static_cast<SphereCollider&>(c).radius = 2.5f; }},
      {"Centre", sphere,
       [](Component& c) {
         static_cast<SphereCollider&>(c).center = {-2.5f, 0, 0};
       }},
      {"CapsuleHeight", capsule(0, 0.6f),
       [](Component& c) { static_cast<CapsuleCollider&>(c).height = 6; }},
      {"CapsuleDirection", capsule(1, 6),
       [](Component& c) { static_cast<CapsuleCollider&>(c).direction = 0; }},
      {"CopiedShape",
       [](SceneObject& o) {
         o.AddComponent<Shape>()->size = Vec3(1);
         return o.AddComponent<MeshCollider>();
       },
       [](Component& c) {
         c.object().GetComponent<Shape>()->size = {6, 1, 1};
       }},
      {"BodyRadius", [](SceneObject& o) { return o.AddComponent<CharacterBody>(); },
       [](Component& c) { static_cast<CharacterBody&>(c).radius = 2.5f; }},
  };
  for (const Case& k : cases) {
    // Carried two levels down, so that a parent's change has a chain to travel.
    SceneObject* top = engine.CreateObject(std::string(k.name) + "Top");
    top->SetPosition({3, 0, 0});
    SceneObject* o = engine.CreateObject(k.name, engine.CreateObject("Mid", top));
    Component* c = k.make(*o);
    Listen(c);
    EXPECT_EQ(Steps(3), Events{}) << k.name;
    k.change(*c);
    const Events got = Steps(1);
    EXPECT_NE(std::find(got.begin(), got.end(), std::string("Volume enter ") + k.name), got.end())
        << k.name;
    engine.Destroy(top);
    Steps(1);
  }
  // The volume's own size reaches everything around it.
  SphereCollider* far = Sphere("Far", {0, 0, 5}, 0.5f);
  Listen(far);
  EXPECT_EQ(Steps(2), (Events{}));
  volume->size = {2, 2, 10};
  const Events got = Steps(1);
  EXPECT_NE(std::find(got.begin(), got.end(), "Volume enter Far"), got.end());
}

// A scene's candidate pairs are tested as it is placed; the first step then
// reports exactly what it would have found, testing again only the pairs
// whose colliders changed in between.
TEST_F(TriggerTest, PairsTestedWhileTheSceneLoadsReportAtTheFirstStepAsUsual) {
  visitor->object().SetPosition({0.5f, 0, 0});              // touching
  for (auto [name, at] : {std::pair{"Corner", Vec3(1.3f)},  // apart, bounds overlapping
                          std::pair{"Moved", Vec3(0.5f, 0, 0.2f)}, std::pair{"Grown", Vec3(-1.3f)}})
    Listen(Sphere(name, at, 0.5f));
  world.ScenePlaced();
  const uint64_t atLoad = world.exactTestCount();
  EXPECT_EQ(world.overlapCount(), 0u);  // nothing has entered yet
  engine.Find("Moved")->SetPosition(Vec3(1.3f, 1.3f, -1.3f));
  engine.Find("Grown")->GetComponent<SphereCollider>()->radius = 1;
  EXPECT_EQ(Steps(1), (Events{"Volume enter Ball", "Ball enter Volume", "Volume stay Ball",
                              "Ball stay Volume", "Volume enter Grown", "Grown enter Volume",
                              "Volume stay Grown", "Grown stay Volume"}));
  EXPECT_EQ(world.exactTestCount(), atLoad + 2);
}

// Whose things a collider is follows every change, though it is worked out
// once and kept: picking a tool up or putting its holder down, and the
// player's body switched off and on.
TEST_F(TriggerTest, WhatThePlayerCarriesFollowsPickingUpPuttingDownAndTheBodysSwitch) {
  SceneObject* player = engine.CreateObject("Player");
  player->SetPosition({-10, 0, 0});
  auto* body = player->AddComponent<CharacterBody>();
  Listen(body);
  SceneObject* hand = engine.CreateObject("Hand", player);
  SceneObject* rake = engine.CreateObject("Rake");
  rake->SetPosition({-10, 0.3f, -0.6f});  // lying against the player's body
  rake->AddComponent<BoxCollider>()->isTrigger = true;
  Listen(rake->GetComponent<BoxCollider>());
  SceneObject* preview = engine.CreateObject("Preview", player);
  preview->SetLocalPosition({0, 1, 0.5f});
  preview->AddComponent<BoxCollider>();
  Listen(preview->GetComponent<BoxCollider>());
  EXPECT_EQ(Steps(1), (Events{"Rake enter Player", "Player enter Rake", "Rake stay Player",
                              "Player stay Rake"}));
  rake->SetParent(hand);              // picked up: the player's own from now on
  rake->SetLocalPosition({0, 1, 0});  // across the body and the preview
  EXPECT_EQ(Steps(1), (Events{"Rake exit Player", "Player exit Rake"}));
  body->SetEnabled(false);  // no body: the rake and the preview are nobody's
  EXPECT_EQ(Steps(1), (Events{"Rake enter Preview", "Preview enter Rake", "Rake stay Preview",
                              "Preview stay Rake"}));
  body->SetEnabled(true);
  EXPECT_EQ(Steps(1), (Events{"Rake exit Preview", "Preview exit Rake"}));
  hand->SetParent(nullptr);  // the hand, rake and all, put down where it is
  const Events down = Steps(1);
  EXPECT_NE(std::find(down.begin(), down.end(), "Rake enter Player"), down.end());
}

// Whose things the candidates are is worked out as the scene is placed too;
// a tool put down between the load and the first step is nobody's then.
TEST_F(TriggerTest, WhatThePlayerCarriedAtTheLoadFollowsAToolPutDownBeforeTheFirstStep) {
  SceneObject* player = engine.CreateObject("Player");
  player->SetPosition({-10, 0, 0});
  Listen(player->AddComponent<CharacterBody>());
  SceneObject* hand = engine.CreateObject("Hand", player);
  SceneObject* rake = engine.CreateObject("Rake", hand);
  rake->SetLocalPosition({0, 1, 0});  // across the body and the preview
  rake->AddComponent<BoxCollider>()->isTrigger = true;
  Listen(rake->GetComponent<BoxCollider>());
  SceneObject* preview = engine.CreateObject("Preview", player);
  preview->SetLocalPosition({0, 1, 0.5f});
  Listen(preview->AddComponent<BoxCollider>());
  world.ScenePlaced();
  hand->SetParent(nullptr);  // put down where it is
  const Events got = Steps(1);
  for (const char* e : {"Rake enter Player", "Rake enter Preview"})
    EXPECT_NE(std::find(got.begin(), got.end(), std::string(e)), got.end()) << e;
}

// A handler that ends other overlaps in the middle of a step's reports: what
// was still to come for them is dropped, the rest is delivered as usual.
class HideOnEnter : public Component {
 public:
  static constexpr const char* kTypeName = "HideOnEnter";
  Handle<SceneObject> victim;
  void OnTriggerEnter(const TriggerContact&) override { SetShown(victim, false); }
};

TEST_F(TriggerTest, AHandlerEndingOtherOverlapsDropsWhatWasStillToComeForThem) {
  SphereCollider* a = Sphere("A", {0.5f, 0, 0}, 0.3f);
  SphereCollider* b = Sphere("B", {-0.5f, 0, 0}, 0.3f);
  SphereCollider* c = Sphere("C", {0, 0.5f, 0}, 0.3f);
  for (Component* k :
       {static_cast<Component*>(a), static_cast<Component*>(b), static_cast<Component*>(c)})
    Listen(k);
  a->object().AddComponent<HideOnEnter>()->victim = &b->object();
  EXPECT_EQ(Steps(1), (Events{"Volume enter A", "A enter Volume", "Volume exit B", "Volume stay A",
                              "A stay Volume", "Volume enter C", "C enter Volume", "Volume stay C",
                              "C stay Volume"}));
}

}  // namespace
}  // namespace yw::test
