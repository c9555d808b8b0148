#include <gtest/gtest.h>

#include "platform/anim/AnimationPlayer.h"

namespace yw {
namespace {

struct NoRefs : RefResolver {
  SceneObject* ResolveObject(const std::string&, std::string&) const override { return nullptr; }
};

TEST(AnimationClipTest, ClipsWithBadKeysOrLengthAreRefused) {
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

}  // namespace
}  // namespace yw
