/*
 * Runs a master and a follower animation player side by side and checks that the follower keeps
 * the same state, time, transition and parameters. Set-up gives a controller to the master alone;
 * each test then creates the follower at the moment it needs, even halfway through a transition.
 * After that a test disturbs one of the two state machines, runs a frame and compares them. Log
 * lines are counted as well, since they show whether a correction was made or the follower was
 * left alone.
 */
#include "game/creatures/AnimationSynchronizer.h"

#include "CreatureFixture.h"

namespace yw::test {
namespace {

// Both clips describe tracks with names and numbers only, so a resolver that finds nothing is
// enough to read them.
struct NoRefs : RefResolver {
  SceneObject* ResolveObject(const std::string&, std::string&) const override { return nullptr; }
};

// Both clips last one second, so a difference of 0.01 in normalized time is also 0.01 s. Their
// tracks address a child called Part, which Player() creates.
constexpr const char* kClips = R"([
  {"name": "Idle", "length": 1, "loop": true,
   "tracks": [{"path": "Part", "property": "position", "keys": [[0, 0, 0, 0], [1, 0, 1, 0]]}]},
  {"name": "Walk", "length": 1, "loop": true,
   "tracks": [{"path": "Part", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 90, 0, 0]]}]}])";

// The one transition needs "walk" and takes a full second, long enough to join halfway. No
// transition leads back, so Walk is kept once reached.
constexpr const char* kController = R"({
  "parameters": [{"name": "walk", "type": "bool"}, {"name": "pace", "type": "float", "default": 1},
                 {"name": "count", "type": "int"}, {"name": "wave", "type": "trigger"}],
  "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"}],
    "transitions": [{"from": "Idle", "to": "Walk", "duration": 1,
                     "conditions": [{"parameter": "walk", "mode": "if"}]}]}]})";

class AnimationSynchronizerTest : public CreatureTest {
 protected:
  AnimationPlayer* Player(SceneObject* o) {
    engine.CreateObject("Part", o);
    auto* p = o->AddComponent<AnimationPlayer>();
    FieldCodec<std::vector<AnimationClip>>::FromJson(p->clips, Json::parse(kClips), NoRefs());
    return p;
  }
  void SetUp() override {
    SceneObject* m = engine.CreateObject("Master");
    master = Player(m);
    auto c = std::make_shared<AnimatorController>();
    ASSERT_EQ(ParseAnimatorController(Json::parse(kController), "Sync", *c), "");
    master->SetController(c);
  }
  // The follower under the master, with or without an animation player.
  AnimationSynchronizer* Follower(bool withPlayer = true) {
    // No field names the master: being its child is what links the follower to it.
    SceneObject* s = engine.CreateObject("Slave", &master->object());
    // Without a player the slave pointer stays null, so S() must not be used in that case.
    if (withPlayer) slave = Player(s);
    sync = s->AddComponent<AnimationSynchronizer>();
    // The tests count the synchronizer's log lines, so its logging has to be on.
    sync->debugLogging = true;
    return sync;
  }
  AnimationStateMachine& M() { return master->stateMachine(); }
  AnimationStateMachine& S() { return slave->stateMachine(); }
  float Frac(float t) { return t - std::floor(t); }

  AnimationPlayer* master = nullptr;
  AnimationPlayer* slave = nullptr;
  AnimationSynchronizer* sync = nullptr;
};

TEST_F(AnimationSynchronizerTest, AFollowerWithoutAStateMachineSaysSoOnceAndDoesNothing) {
  Follower(false);
  Frames(30);
  EXPECT_EQ(LogLines("没有动画状态机组件"), 1);
  EXPECT_EQ(Log::History().size(), 1u);
  // The component switches itself off after the message, which is why thirty frames leave one
  // line.
  EXPECT_FALSE(sync->enabled());
}

TEST_F(AnimationSynchronizerTest, OnlyADriftOfMoreThanAHundredthOfACycleIsCorrected) {
  Follower();
  Frames(10);
  // The follower never got a controller of its own here, so it must have taken over the master's.
  EXPECT_EQ(slave->controller(), master->controller());
  const int idle = AnimationHash("Base.Idle");
  EXPECT_EQ(S().GetCurrentStateInfo(0).fullPathHash, idle);
  EXPECT_NEAR(S().GetCurrentStateInfo(0).normalizedTime, M().GetCurrentStateInfo(0).normalizedTime,
              1e-4f);
  Log::ClearHistory();
  // Puts the follower 0.005 of a cycle behind, under the limit of 0.01. Both then advance equally,
  // so the gap must still be there after the frame.
  S().Play(idle, 0, M().GetCurrentStateInfo(0).normalizedTime - 0.005f);
  Frames(1);
  EXPECT_NEAR(M().GetCurrentStateInfo(0).normalizedTime - S().GetCurrentStateInfo(0).normalizedTime,
              0.005f, 1e-4f);
  EXPECT_TRUE(Log::History().empty());
  S().Play(idle, 0, M().GetCurrentStateInfo(0).normalizedTime - 0.02f);
  Frames(1);
  // Frac drops whole loops, because a correction restores the place within the cycle and not the
  // number of loops played.
  EXPECT_NEAR(S().GetCurrentStateInfo(0).normalizedTime,
              Frac(M().GetCurrentStateInfo(0).normalizedTime), 1e-4f);
  // The logged number is the hash of the short name "Idle", while the state was compared by the
  // hash of "Base.Idle".
  EXPECT_EQ(LogLines("层 0: 切换到状态 " + std::to_string(AnimationHash("Idle")) + "，时间: "), 1);
  // The master in its fourth loop, the follower in its first at the same place: left alone.
  M().Play(idle, 0, 3.3f);
  S().Play(idle, 0, 0.3f);
  Log::ClearHistory();
  Frames(1);
  // Staying below 1 shows that the follower wasn't moved up to the master's fourth loop.
  EXPECT_LT(S().GetCurrentStateInfo(0).normalizedTime, 1);
  EXPECT_TRUE(Log::History().empty());
}

TEST_F(AnimationSynchronizerTest, ATransitionUnderWayIsFollowedForWhatIsLeftOfIt) {
  master->SetBool("walk", true);
  Frames(31);  // half of the master's one-second transition to Walk
  ASSERT_TRUE(M().IsInTransition(0));
  const float p = M().GetTransitionInfo(0).normalizedTime;
  EXPECT_NEAR(p, 0.5f, 0.03f);
  // The follower is created only now, so it has to join a transition that is already half done.
  Follower();
  Frames(1);
  ASSERT_TRUE(S().IsInTransition(0));
  EXPECT_EQ(S().GetTransitionInfo(0).nameHash, M().GetTransitionInfo(0).nameHash);
  // With p near 0.5 the follower gets about 0.5 s and not the full second; otherwise it would
  // finish after the master.
  EXPECT_NEAR(S().GetTransitionInfo(0).duration, 1 - p, 0.03f);
  EXPECT_EQ(S().GetNextStateInfo(0).fullPathHash, AnimationHash("Base.Walk"));
  // The follower's Walk starts where the master's already is.
  EXPECT_NEAR(S().GetNextStateInfo(0).normalizedTime, M().GetNextStateInfo(0).normalizedTime,
              0.03f);
  EXPECT_EQ(LogLines("层 0: 开始过渡到 " + std::to_string(AnimationHash("Walk")) + "，过渡时间: "),
            1);
  // About 30 frames of the transition remain, so 40 go past its end for both players.
  Frames(40);  // both end it in the same frame, and no restart came between
  EXPECT_FALSE(M().IsInTransition(0));
  EXPECT_FALSE(S().IsInTransition(0));
  EXPECT_EQ(LogLines("开始过渡到"), 1);
  EXPECT_EQ(S().GetCurrentStateInfo(0).fullPathHash, AnimationHash("Base.Walk"));
}

TEST_F(AnimationSynchronizerTest, ParametersAreCopiedWhenTheyDifferAndTriggersAreForwarded) {
  Follower();
  // These frames let the follower take over the controller first, so that it has the parameters
  // compared below.
  Frames(2);
  master->SetFloat("pace", 1.0005f);
  master->SetInteger("count", 3);
  Frames(1);
  EXPECT_FLOAT_EQ(slave->GetFloat("pace"), 1.0f);  // 0.0005 apart: left
  EXPECT_EQ(slave->GetInteger("count"), 3);
  // The follower still holds 1.0, so the difference is now 0.0015. With 0.0005 ignored above, the
  // limit lies between the two.
  master->SetFloat("pace", 1.0015f);
  Frames(1);
  EXPECT_FLOAT_EQ(slave->GetFloat("pace"), 1.0015f);
  master->speed = 0.5f;
  Frames(1);
  EXPECT_FLOAT_EQ(slave->speed, 0.5f);

  Log::ClearHistory();
  master->SetTrigger("wave");  // no transition uses it: it stays set
  Frames(1);
  // A set trigger reads as true through GetBool, which lets the test see it on the follower
  // without a transition.
  EXPECT_TRUE(slave->GetBool("wave"));
  EXPECT_EQ(LogLines("触发动画事件: wave"), 1);
  EXPECT_TRUE(sync->recordedEvents().empty());
  Frames(3);  // already set on both: not forwarded again
  EXPECT_EQ(LogLines("触发动画事件: wave"), 1);
}

}  // namespace
}  // namespace yw::test
