/*
 * Checks the state machine that picks and blends clips on an animation player. Parameters set on
 * the player fire transitions, frames move the playing states on, and the blended result is read
 * from the leg and arm objects. Code can also force a state by its name hash. The later tests
 * cover parsing: broken controllers are refused with a message, and scenes that name a controller
 * file share it between players but keep states and parameters apart.
 */
#include "platform/anim/AnimationStateMachine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Log.h"
#include "platform/scenefile/SceneFile.h"

namespace yw {
namespace {

// Clips address their objects by path text, so no reference ever needs resolving here.
struct NoRefs : RefResolver {
  SceneObject* ResolveObject(const std::string&, std::string&) const override { return nullptr; }
};

// A creature: a leg swung by "Walk", an arm raised by "Attack", and an upper
// layer that waves the arm.
constexpr const char* kClips = R"([
  {"name": "Idle", "length": 1, "loop": true,
   "tracks": [{"path": "Leg", "property": "rotation", "keys": [[0, 0, 0, 0], [1, 0, 0, 0]]}]},
  {"name": "Walk", "length": 1, "loop": true,
   "tracks": [{"path": "Leg", "property": "rotation",
               "keys": [[0, -30, 0, 0], [0.5, 30, 0, 0], [1, -30, 0, 0]]}]},
  {"name": "Attack", "length": 0.5,
   "tracks": [{"path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 0], [0.25, -90, 0, 0], [0.5, 0, 0, 0]]}]},
  {"name": "Wave", "length": 1, "loop": true,
   "tracks": [{"path": "Arm", "property": "rotation", "keys": [[0, 0, 0, 80], [1, 0, 0, 80]]}]}
])";

// The attack can start from any state and has no condition for its way back: it leaves at 0.9 of
// its 0.5 s clip, so after 0.45 s. The pace default of 1 keeps the walk at normal speed, and the
// upper layer has weight 0, so it does not move the arm until a test raises it.
constexpr const char* kController = R"({
  "parameters": [{"name": "walk", "type": "bool"}, {"name": "attack", "type": "trigger"},
                 {"name": "pace", "type": "float", "default": 1}],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [{"name": "Idle", "clip": "Idle"},
                {"name": "Walk", "clip": "Walk", "speedParameter": "pace"},
                {"name": "Attack", "clip": "Attack"}],
     "transitions": [
       {"from": "Idle", "to": "Walk", "duration": 0.2, "conditions": [{"parameter": "walk", "mode": "if"}]},
       {"from": "Walk", "to": "Idle", "duration": 0.2, "conditions": [{"parameter": "walk", "mode": "ifNot"}]},
       {"from": "Any", "to": "Attack", "duration": 0.1, "conditions": [{"parameter": "attack", "mode": "if"}]},
       {"from": "Attack", "to": "Idle", "duration": 0.1, "exitTime": 0.9}]},
    {"name": "Upper", "weight": 0, "states": [{"name": "Wave", "clip": "Wave"}]}
  ]})";

// Returns the controller as shared and const, the form in which several players can hold it. A
// parse error fails the test but does not stop it.
std::shared_ptr<const AnimatorController> Controller(const char* json) {
  auto c = std::make_shared<AnimatorController>();
  const std::string e = ParseAnimatorController(Json::parse(json), "Creature", *c);
  EXPECT_EQ(e, "");
  return c;
}

class AnimationStateMachineTest : public ::testing::Test {
 protected:
  // The leg and arm must be children of the object with the player, since the clip tracks find
  // them by path from it. The clips are read before the controller is set, because its states
  // refer to them by name.
  void SetUp() override {
    Log::SetEcho(false);
    SceneObject* root = engine.CreateObject("Creature");
    leg = engine.CreateObject("Leg", root);
    arm = engine.CreateObject("Arm", root);
    player = root->AddComponent<AnimationPlayer>();
    EXPECT_EQ(FieldCodec<std::vector<AnimationClip>>::FromJson(player->clips, Json::parse(kClips),
                                                               NoRefs()),
              "");
    player->SetController(Controller(kController));
  }
  void TearDown() override { Log::SetEcho(true); }
  // Steps whole frames until the time is covered, so it may overshoot: 0.25 s takes 13 frames of
  // 0.02 s, which is 0.26 s. The small margin stops a rounding error in the sum from adding a
  // frame.
  void Run(float seconds, float dt = 0.02f) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) engine.RunFrame(dt);
  }
  AnimationStateMachine& sm() { return player->stateMachine(); }
  // Euler angles come back within a full turn, so a swing of -30 reads as 330; this folds it back
  // to a signed angle.
  float LegSwing() const {
    return leg->localEulerAngles().x > 180 ? leg->localEulerAngles().x - 360
                                           : leg->localEulerAngles().x;
  }

  Engine engine;
  SceneObject* leg = nullptr;
  SceneObject* arm = nullptr;
  AnimationPlayer* player = nullptr;
};

TEST_F(AnimationStateMachineTest, ABoolStartsATransitionThatBlendsIntoTheWalkCycle) {
  Run(0.1f);
  EXPECT_EQ(sm().GetCurrentStateInfo(0).shortNameHash, AnimationHash("Idle"));
  EXPECT_EQ(sm().GetCurrentStateInfo(0).fullPathHash, AnimationHash("Base.Idle"));
  player->SetBool("walk", true);
  Run(0.1f);
  ASSERT_TRUE(sm().IsInTransition(0));
  const AnimatorTransitionInfo t = sm().GetTransitionInfo(0);
  EXPECT_EQ(t.nameHash, AnimationHash("Idle -> Walk"));
  EXPECT_FLOAT_EQ(t.duration, 0.2f);
  // Five frames make 0.1 s of a 0.2 s fade. The tolerance admits both 0.4 and 0.5, depending on
  // whether the frame that starts the transition counts.
  EXPECT_NEAR(t.normalizedTime, 0.4f, 0.11f);
  EXPECT_EQ(sm().GetNextStateInfo(0).fullPathHash, AnimationHash("Base.Walk"));
  Run(0.2f);
  EXPECT_FALSE(sm().IsInTransition(0));
  EXPECT_EQ(player->stateMachine().StateName(0), "Walk");
  // Outside a transition there is no next state, and its hash reads 0.
  EXPECT_EQ(sm().GetNextStateInfo(0).fullPathHash, 0);
  // The leg swings: a quarter cycle apart it stands far from where it was.
  std::vector<float> swings;
  // Four runs of 0.26 s span a little more than one walk cycle of 1 s. The keys swing between -30
  // and 30, so samples spread over the cycle must lie more than 40 apart.
  for (int i = 0; i < 4; ++i) {
    Run(0.25f);
    swings.push_back(LegSwing());
  }
  EXPECT_GT(*std::max_element(swings.begin(), swings.end()) -
                *std::min_element(swings.begin(), swings.end()),
            40);
  // Normalized time counts the loops played, the transition's 0.2 s included.
  EXPECT_NEAR(sm().GetCurrentStateInfo(0).normalizedTime, 1.3f, 0.03f);
  EXPECT_TRUE(sm().GetCurrentStateInfo(0).loop);
}

TEST_F(AnimationStateMachineTest, ATriggerIsConsumedByItsTransitionAndTheExitTimeLeadsBack) {
  Run(0.1f);
  player->SetTrigger("attack");
  // One frame is enough to start the transition and to clear the trigger. A trigger left set would
  // start the attack again later.
  Run(0.02f);
  EXPECT_FALSE(player->GetBool("attack"));
  // With true as second argument the name is that of the state being entered, as the transition
  // still runs.
  EXPECT_EQ(sm().StateName(0, true), "Attack");
  // By now the 0.1 s fade is over and the attack stands just past its peak key at 0.25 s.
  Run(0.3f);
  EXPECT_EQ(sm().StateName(0), "Attack");
  EXPECT_GT(std::abs(arm->localRotation().x), 0.1f);  // the arm is up
  // The exit after 0.45 s and the 0.1 s fade end well within this time, with no parameter touched.
  Run(0.5f);
  EXPECT_EQ(sm().StateName(0), "Idle");
}

TEST_F(AnimationStateMachineTest, PlayCrossFadeSpeedAndLayerWeights) {
  // 2.25 means two loops and a quarter. The pose is applied at once, without a frame: a quarter of
  // the way lies halfway between the keys -30 at 0 and 30 at 0.5, so the leg reads 0.
  ASSERT_TRUE(sm().Play(AnimationHash("Walk"), 0, 2.25f));
  EXPECT_FLOAT_EQ(sm().GetCurrentStateInfo(0).normalizedTime, 2.25f);
  EXPECT_NEAR(LegSwing(), 0, 0.5f);  // a quarter into the cycle: halfway up
  // An unknown state is refused and the walk goes on, as the name of the next transition shows.
  EXPECT_FALSE(sm().Play(AnimationHash("Fly"), 0, 0));

  // A cross-fade names the controller's transition, starts at its offset.
  ASSERT_TRUE(sm().CrossFadeInFixedTime(AnimationHash("Base.Idle"), 0.5f, 0, 0.25f));
  EXPECT_EQ(sm().GetTransitionInfo(0).nameHash, AnimationHash("Walk -> Idle"));
  // Idle lasts 1 s, so an offset of 0.25 s is also 0.25 in normalized time.
  EXPECT_FLOAT_EQ(sm().GetNextStateInfo(0).normalizedTime, 0.25f);
  Run(0.6f);
  EXPECT_EQ(sm().StateName(0), "Idle");

  // Player speed and the state's speed parameter both scale time.
  sm().Play(AnimationHash("Walk"), 0, 0);
  // Without this the walk would fade back to Idle at once, since that transition fires while the
  // bool is false.
  player->SetBool("walk", true);
  player->speed = 2;
  player->SetFloat("pace", 0.5f);
  Run(0.5f);
  // 0.5 s at 2 x 0.5 moves the walk on by 0.5. The player's speed alone would give 1, the pace
  // alone 0.25.
  EXPECT_NEAR(sm().GetCurrentStateInfo(0).normalizedTime, 0.5f, 0.03f);

  // The upper layer overrides only the arm, by its weight.
  sm().SetLayerWeight(1, 0.5f);
  Run(0.02f);
  // The base layer leaves the arm at 0 and the wave holds it at 80, so half the weight gives 40.
  EXPECT_NEAR(arm->localEulerAngles().z, 40, 0.5f);
  sm().SetLayerWeight(1, 1);
  Run(0.02f);
  EXPECT_NEAR(arm->localEulerAngles().z, 80, 0.5f);
  EXPECT_GT(std::abs(LegSwing()), 1);  // the walk still swings the leg
}

TEST(AnimatorControllerTest, BrokenControllersAreRefusedNamingWhatIsWrong) {
  // Every entry is valid JSON with one thing wrong, so the message can be tied to it. The clips
  // named here need not exist, because the parser sees only the controller; the player checks the
  // clips.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"layers": []})", "needs \"layers\""},
      {R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "A"}],
          "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})",
       "transition \"A -> B\": to: no state named \"B\""},
      {R"({"layers": [{"name": "Base", "defaultState": "X", "states": [{"name": "A", "clip": "A"}]}]})",
       "defaultState: no state named \"X\""},
      {R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "A"}],
          "transitions": [{"from": "Any", "to": "A", "conditions": [{"parameter": "run"}]}]}]})",
       "no parameter named \"run\""},
      {R"({"parameters": [{"name": "n", "type": "int"}], "layers": [{"name": "Base",
          "states": [{"name": "A", "clip": "A"}],
          "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "n", "mode": "if"}]}]}]})",
       "mode \"if\" does not fit the int \"n\""},
      {R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}],
          "transitions": [{"from": "A", "to": "B"}]}]})",
       "needs a condition or an exitTime"},
      {R"({"layers": [{"name": "Base", "states": [{"name": "A", "clip": "A"}, {"name": "A", "clip": "B"}]}]})",
       "state \"A\": named twice"},
      {R"({"layers": [{"name": "Base", "weight": 2, "states": [{"name": "A", "clip": "A"}]}]})",
       "weight must be within 0..1"},
      {R"({"layers": [{"name": "Base", "states": [{"name": "A"}]}]})", "needs \"clip\""},
  };
  for (const auto& c : cases) {
    AnimatorController out;
    const std::string err = ParseAnimatorController(Json::parse(c.json), "T", out);
    EXPECT_NE(err.find(c.error), std::string::npos) << c.json << ": got \"" << err << "\"";
  }
}

// Goes through real files, as a scene does: controllers and scenes are written to a temporary
// folder and loaded by name.
class AnimatorSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    // Scene files name components by type, so the types must be registered before a load.
    RegisterAnimTypes(engine.registry());
    // The process id in the name keeps test runs at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("yw_animsm_" + std::to_string(::getpid()));
    for (const char* d : {"scenes", "templates", "controllers"})
      std::filesystem::create_directories(dir / d);
    // The fixture owns the loader; the engine is given only a plain pointer to it.
    loader = std::make_unique<SceneFileLoader>(dir.string());
    engine.SetSceneLoader(loader.get());
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before anything reads it.
    std::ofstream(dir / "controllers" / "Creature.json") << kController;
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    Log::SetEcho(true);
  }
  // Loads a scene of objects carrying the given player fields; "" or the error.
  std::string Load(const std::string& playerFields, int objects = 1) {
    // Objects are named C0, C1 and so on, each with its own leg and arm so that the clip paths
    // resolve.
    std::string objs;
    for (int i = 0; i < objects; ++i)
      objs += std::string(i ? "," : "") + R"({"name": "C)" + std::to_string(i) +
              R"(", "children": [{"name": "Leg"}, {"name": "Arm"}],
               "components": [{"type": "AnimationPlayer", "clips": )" +
              kClips + ", " + playerFields + "}]}";
    std::ofstream(dir / "scenes" / "T.json") << R"({"objects": [)" + objs + "]}";
    // Cleared before the load, so the last line afterwards belongs to this load. A failure that
    // logs nothing gives "?", which keeps it distinct from success.
    Log::ClearHistory();
    if (engine.LoadScene("T")) return "";
    return Log::History().empty() ? "?" : Log::History().back();
  }
  Engine engine;
  std::filesystem::path dir;
  std::unique_ptr<SceneFileLoader> loader;
};

TEST_F(AnimatorSceneTest, TwoPlayersNamingOneFileShareItsController) {
  ASSERT_EQ(Load(R"("controller": "Creature")", 2), "");
  auto* a = engine.FindByPath("C0")->GetComponent<AnimationPlayer>();
  auto* b = engine.FindByPath("C1")->GetComponent<AnimationPlayer>();
  ASSERT_TRUE(a->controller());
  // Compares the pointers: the file is held as one controller, not as two equal ones.
  EXPECT_EQ(a->controller(), b->controller());
  // Shared, yet each runs its own states and parameters.
  a->SetBool("walk", true);
  // 20 frames make 0.4 s, twice the length of the fade into the walk.
  for (int i = 0; i < 20; ++i) engine.RunFrame(0.02f);
  EXPECT_EQ(a->stateMachine().StateName(0), "Walk");
  EXPECT_EQ(b->stateMachine().StateName(0), "Idle");
}

TEST_F(AnimatorSceneTest, AControllerThatIsMissingBrokenOrNamesAMissingClipRefusesTheScene) {
  // This controller parses well; only the player can tell that none of its clips is called "Fly".
  std::ofstream(dir / "controllers" / "Broken.json")
      << R"({"layers": [{"name": "Base", "states": [{"name": "Fly", "clip": "Fly"}]}]})";
  // Cut off in the middle, so it fails as JSON before any check of the controller.
  std::ofstream(dir / "controllers" / "Garbled.json") << R"({"layers": [{"name": )";
  struct Case {
    const char* fields;
    const char* error;
  } cases[] = {
      {R"("controller": "Broken")",
       "AnimationPlayer.controller: state \"Base.Fly\" of \"Broken\" plays clip \"Fly\""},
      {R"("controller": "Nowhere")", "Nowhere.json"},
      {R"("controller": "Garbled")", "Garbled.json"},
      {R"("controller": "../scenes/T")", "a name of letters"},
  };
  // The last case shows that a controller is given by name and not by path. After each refusal the
  // scene must leave no object behind.
  for (const auto& c : cases) {
    const std::string err = Load(c.fields);
    EXPECT_NE(err.find(c.error), std::string::npos) << c.fields << ": got \"" << err << "\"";
    EXPECT_EQ(engine.FindByPath("C0"), nullptr);
  }
}

}  // namespace
}  // namespace yw
