#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"

namespace yw {
namespace {

// The game's own sounds: every one loads, none clips, none is silent, and
// the looping ones join without a jump.
TEST(ShippedSounds, LoadCleanlyAndLoopsJoinSmoothly) {
  AudioClipLibrary lib(std::string(YW_TEST_DATA) + "/../assets/sounds");
  struct Sound {
    const char* name;
    bool loops;
  } sounds[] = {
      {"truck_arrive.wav", false}, {"truck_wait.wav", true}, {"truck_leave.wav", false},
      {"scissors_cut.wav", false}, {"rake.wav", false},      {"mower.wav", true},
      {"music.wav", true},         {"click.wav", false},     {"pickup.wav", false},
      {"bag_drop.wav", false},     {"level_up.wav", false},  {"water_pour.wav", true},
      {"dig.wav", false},          {"radio.wav", true},      {"bag_throw.wav", false},
      {"footstep.wav", false},
  };
  for (const auto& s : sounds) {
    auto clip = lib.Get(s.name);
    ASSERT_TRUE(clip) << s.name;
    double sum = 0, peak = 0, steps = 0;
    const auto& x = clip->samples;
    const int ch = clip->channels;
    for (size_t i = 0; i < x.size(); ++i) {
      sum += x[i] * x[i];
      peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
      if (i >= static_cast<size_t>(ch)) steps += (x[i] - x[i - ch]) * (x[i] - x[i - ch]);
    }
    const double rms = std::sqrt(sum / x.size());
    EXPECT_LT(peak, 0.99) << s.name;
    EXPECT_GT(rms, 0.02) << s.name;
    if (s.loops) {
      // The step from the last sample back to the first is an ordinary one.
      // Files at a lower rate are resampled up without knowing they loop, so
      // the join spans one step of the file: allow a few of the mixer's.
      const double typicalStep = std::sqrt(steps / (x.size() - ch));
      for (int c = 0; c < ch; ++c) {
        const double join = std::fabs(x[c] - x[x.size() - ch + c]);
        EXPECT_LE(join, 8 * typicalStep) << s.name << " channel " << c;
      }
    }
  }
}

// Buttons sound through a click binding to a source on an object that stays
// shown, so the click is heard even when the same click closes the button's
// panel.
TEST(ShippedSounds, AButtonClickPlaysTheClickSoundAsItsPanelCloses) {
  Engine engine;
  RegisterAudioTypes(engine.registry());
  AudioMixer mixer(engine, std::string(YW_TEST_DATA) + "/../assets/sounds");
  mixer.clips().Preload({"click.wav"});  // as the scene load does
  SceneObject* sounds = engine.CreateObject("UiSounds");
  auto* click = sounds->AddComponent<AudioSource>();
  click->clip = "click.wav";
  click->playOnAwake = false;
  SceneObject* panel = engine.CreateObject("Panel");
  SceneObject* close = engine.CreateObject("Close", panel);
  auto* button = close->AddComponent<Button>();
  button->onClick.push_back({sounds, "AudioSource", "Play", Json()});
  button->AddListener([panel] { panel->SetShown(false); });

  button->Click();
  EXPECT_FALSE(panel->shownSelf());
  ASSERT_TRUE(click->isPlaying());
  engine.RunFrame(0.05f);
  std::vector<float> out(2400);
  mixer.GetOutputData(out.data(), 2400);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.1f);
}

}  // namespace
}  // namespace yw
