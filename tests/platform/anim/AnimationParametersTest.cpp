/*
 * Covers the named parameters that drive an animation player: bools, floats, ints and triggers.
 * They are declared from JSON with optional defaults, then set and read by name through the
 * player, which forwards to its parameter set. Misuse is logged and leaves the values alone, while
 * a bad declaration returns an error text. The last test takes the same route through the type
 * registry, as data-driven callers do.
 */
#include "platform/anim/AnimationParameters.h"

#include <gtest/gtest.h>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Log.h"

namespace yw {
namespace {

// Parameters hold no object references, so a resolver that finds nothing is enough.
struct NoRefs : RefResolver {
  SceneObject* ResolveObject(const std::string&, std::string&) const override { return nullptr; }
};

// A parse error is reported as a test failure, but the list is still returned, so the caller runs
// on with what was read.
std::vector<AnimParameter> Params(const char* json) {
  std::vector<AnimParameter> v;
  EXPECT_EQ(FieldCodec<std::vector<AnimParameter>>::FromJson(v, Json::parse(json), NoRefs()), "");
  return v;
}

class AnimationParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearHistory();
    player = engine.CreateObject("Flower")->AddComponent<AnimationPlayer>();
    // One parameter of each type; only "bloom" has a default, so the others start at zero or
    // false.
    player->parameters().Declare(Params(R"([{"name": "walk", "type": "bool"},
        {"name": "bloom", "type": "float", "default": 0.5}, {"name": "stage", "type": "int"},
        {"name": "attack", "type": "trigger"}])"));
  }
  void TearDown() override { Log::SetEcho(true); }
  Engine engine;
  AnimationPlayer* player = nullptr;
};

TEST_F(AnimationParametersTest, ValuesStartAtTheirDefaultsAndKeepWhatIsSet) {
  EXPECT_FLOAT_EQ(player->GetFloat("bloom"), 0.5f);
  EXPECT_FALSE(player->GetBool("walk"));
  player->SetFloat("bloom", 0.75f);
  player->SetInteger("stage", 3);
  player->SetBool("walk", true);
  EXPECT_FLOAT_EQ(player->GetFloat("bloom"), 0.75f);
  EXPECT_EQ(player->GetInteger("stage"), 3);
  EXPECT_TRUE(player->GetBool("walk"));
  // Reset goes back to the declared defaults, not to zero: bloom returns from 0.75 to 0.5 and
  // stage from 3 to 0.
  player->parameters().Reset();
  EXPECT_FLOAT_EQ(player->GetFloat("bloom"), 0.5f);
  EXPECT_EQ(player->GetInteger("stage"), 0);
}

TEST_F(AnimationParametersTest, ATriggerReadsTrueUntilReset) {
  EXPECT_FALSE(player->GetBool("attack"));
  player->SetTrigger("attack");
  EXPECT_TRUE(player->GetBool("attack"));
  EXPECT_TRUE(player->GetBool("attack"));  // reading does not consume it
  player->ResetTrigger("attack");
  EXPECT_FALSE(player->GetBool("attack"));
}

TEST_F(AnimationParametersTest, UnknownNamesAndWrongTypesLogOnceAndChangeNothing) {
  // Three rounds repeat the same two mistakes, six wrong calls in all, yet each mistake may be
  // logged only once, or a call made every frame would flood the log.
  for (int i = 0; i < 3; ++i) {
    player->SetBool("run", true);
    player->SetFloat("walk", 1);
  }
  EXPECT_FALSE(player->GetBool("walk"));
  int unknown = 0, wrongType = 0;
  for (const auto& line : Log::History()) {
    if (line == "animation \"Flower\": parameter \"run\" does not exist") ++unknown;
    if (line == "animation \"Flower\": parameter \"walk\" is a bool, not a float") ++wrongType;
  }
  EXPECT_EQ(unknown, 1);
  EXPECT_EQ(wrongType, 1);
}

TEST(AnimationParameterFileTest, BadDeclarationsAreRefusedWithTheirName) {
  // An empty error means the declaration must read; otherwise the message has to contain the given
  // part, so wording around it may change.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {R"({"name": "walk", "type": "bool", "default": true})", ""},
      {R"({"name": "walk"})", "parameter \"walk\": type must be"},
      {R"({"name": "speed", "type": "float", "default": "fast"})",
       "parameter \"speed\": default: expected a number"},
      {R"({"name": "attack", "type": "trigger", "default": true})", "a trigger has no default"},
      {R"({"name": "", "type": "int"})", "a parameter is"},
      {R"({"name": "n", "type": "int", "dflt": 1})", "unknown key \"dflt\""},
  };
  for (const auto& c : cases) {
    AnimParameter p;
    const std::string err = FieldCodec<AnimParameter>::FromJson(p, Json::parse(c.json), NoRefs());
    if (*c.error == 0)
      EXPECT_EQ(err, "") << c.json;
    else
      EXPECT_NE(err.find(c.error), std::string::npos) << c.json << ": got \"" << err << "\"";
  }
}

// Registration comes before the lookup, which would otherwise find no type. Fields and operations
// are then reached by name with JSON values, and both answer with an error text that is empty on
// success.
TEST(AnimationParameterRegistryTest, ParametersAreDeclaredAndSetByName) {
  Log::SetEcho(false);
  TypeRegistry reg;
  RegisterAnimTypes(reg);
  Engine engine;
  auto* player = engine.CreateObject("Flower")->AddComponent<AnimationPlayer>();
  const TypeInfo* t = reg.Find("AnimationPlayer");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->field("parameters")
                ->set(*player, Json::parse(R"([{"name": "open", "type": "bool"}])"), NoRefs()),
            "");
  // Operation arguments travel as one JSON array in call order.
  EXPECT_EQ(t->operation("SetBool")->call(*player, Json::parse(R"(["open", true])")), "");
  EXPECT_TRUE(player->GetBool("open"));
  // Reading the field back gives the current value of each parameter, not just its declaration.
  EXPECT_EQ(t->field("parameters")->get(*player)[0]["value"], true);
  Log::SetEcho(true);
}

}  // namespace
}  // namespace yw
