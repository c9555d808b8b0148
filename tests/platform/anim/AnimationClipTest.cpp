/*
 * Checks that animation clips are validated when read from JSON and that a player using a clip can
 * be copied without noise. Reading returns an error text, empty on success, so a table can pair
 * each JSON with a part of the expected message. The copy test reads the log history instead,
 * since copying reports trouble only there.
 */
#include <gtest/gtest.h>

#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace yw {
namespace {

// Finds no object at all, which is enough here because clips name their targets by path text.
struct NoRefs : RefResolver {
  SceneObject* ResolveObject(const std::string&, std::string&) const override { return nullptr; }
};

TEST(AnimationClipTest, ClipsWithBadKeysOrLengthAreRefused) {
  // The first clip holds two keys at 0.3, so equal times are allowed and only a step back, as from
  // 0.5 to 0.2, is refused. A key is four numbers: the time and three values.
  struct Case {
    const char* json;
    const char* error;  // "" when the clip reads
  } cases[] = {
      {R"({"name": "Cut", "length": 0.6, "tracks": [{"path": "Blade", "property": "rotation",
          "keys": [[0, 0, 0, 0], [0.3, 0, 0, 40], [0.3, 0, 0, 40], [0.6, 0, 0, 0]]}]})",
       ""},
      {R"({"name": "Cut", "tracks": [{"keys": [[0.5, 0, 0, 0], [0.2, 1, 1, 1]]}]})",
       "key times must not go back"},
      {R"({"name": "Cut", "length": 0})", "length must be > 0"},
      {R"({"name": "Cut", "tracks": [{"keys": [[0, 0, 0]]}]})", "key: expected an array of 4"},
      {R"({"name": "Cut", "tracks": [{"property": "colour", "keys": [[0, 0, 0, 0]]}]})",
       "property must be position, rotation or scale"},
  };
  for (const auto& c : cases) {
    AnimationClip clip;
    const std::string err =
        FieldCodec<AnimationClip>::FromJson(clip, Json::parse(c.json), NoRefs());
    if (*c.error == 0)
      EXPECT_EQ(err, "") << c.json;
    else
      EXPECT_NE(err.find(c.error), std::string::npos) << c.json << ": got \"" << err << "\"";
  }
}

// A copy of an object whose player plays clips, not a state machine (a bought
// swing), has no state to set: copying it is silent and keeps its clip.
TEST(AnimationClipTest, CopyingAClipPlayerLogsNothingAndKeepsItsClip) {
  Log::SetEcho(false);
  Log::ClearHistory();
  Engine engine;
  AnimationPlayer::Register(engine.registry());
  auto* player = engine.CreateObject("Swing")->AddComponent<AnimationPlayer>();
  player->clip = "Idle";
  SceneObject* copy = engine.Instantiate(player->object());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<AnimationPlayer>()->clip, "Idle");
  // Any line in the history fails the test and is printed, so the cause shows at once.
  for (const auto& line : Log::History()) ADD_FAILURE() << "logged: " << line;
  Log::SetEcho(true);
}

}  // namespace
}  // namespace yw
