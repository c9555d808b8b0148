#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "tests/platform/audio/WavBytes.h"

namespace yw {
namespace {

namespace fs = std::filesystem;

// A mixer over a folder holding "level.wav": 0.5 s of a steady 0.25, so
// every gain shows directly in the mixed samples.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test case runs in its own process under ctest -j, and other
    // build folders may run the same cases at once: one folder per process.
    dir_ = fs::temp_directory_path() /
           ("yw_audio_source_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    test::WriteFile(dir_ / "level.wav",
                    test::MakeWav({3, 1, 48000, 32}, std::vector<float>(24000, 0.25f)));
    Log::SetEcho(false);
    Log::ClearHistory();
    mixer_ = std::make_unique<AudioMixer>(engine_, dir_.string());
    // As a scene load does for the sounds it names.
    mixer_->clips().Preload({"level.wav", "no_such_sound.wav"});
  }
  void TearDown() override {
    mixer_.reset();
    Log::SetEcho(true);
    fs::remove_all(dir_);
  }

  // A placed object with a source; fields are set before it is shown.
  AudioSource* MakeSource(const std::string& name, bool playOnAwake = false) {
    SceneObject* o = engine_.CreateObject(name, nullptr, false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = "level.wav";
    s->playOnAwake = playOnAwake;
    engine_.Place(o);
    return s;
  }
  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) engine_.RunFrame(dt);
  }
  // One block of output after the settings have reached the mixer; the
  // first block ramps to new gains, the second shows them.
  std::vector<float> MixSettled(int frames = 256) {
    mixer_->Sync();
    std::vector<float> out(frames * 2);
    mixer_->Mix(out.data(), frames);
    mixer_->Mix(out.data(), frames);
    return out;
  }

  fs::path dir_;
  Engine engine_;
  std::unique_ptr<AudioMixer> mixer_;
};

TEST_F(AudioSourceTest, PlayingAdvancesWithFramesAndEndsUnlessLooping) {
  for (bool loop : {false, true}) {
    AudioSource* s = MakeSource(loop ? "looping" : "once");
    s->loop = loop;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->playTime(), 0);
    Frames(20);
    EXPECT_TRUE(s->isPlaying()) << loop;
    EXPECT_NEAR(s->playTime(), 0.4f, 1e-4) << loop;
    Frames(10);
    EXPECT_EQ(s->isPlaying(), loop);
    EXPECT_NEAR(s->playTime(), loop ? 0.1f : 0.0f, 1e-4) << loop;
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  AudioSource* s = MakeSource("radio");
  s->Play();
  Frames(5);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  Frames(50);  // past the clip's end, had it been playing
  EXPECT_NEAR(s->playTime(), 0.1f, 1e-4);
  s->UnPause();
  Frames(5);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->playTime(), 0.2f, 1e-4);
  s->Play();  // restarts
  EXPECT_FLOAT_EQ(s->playTime(), 0);
}

TEST_F(AudioSourceTest, VolumeMuteAndMasterScaleTheMix) {
  mixer_->AttachDevice(true);  // the test drives Mix itself
  AudioSource* s = MakeSource("music");
  s->Play();
  struct Case {
    float volume;
    bool mute;
    float master;
    float expected;
    bool masterMute = false;
  } cases[] = {
      {1, false, 1, 0.25f},         {0.5f, false, 1, 0.125f}, {1, false, 0.5f, 0.125f},
      {0.5f, false, 0.5f, 0.0625f}, {1, true, 1, 0},          {1, false, 0, 0},
      {1, false, 1, 0, true},  // the master mute silences all and keeps the master volume
      {3, false, 1, 0.25f},    // volume reads clamped to 1
  };
  for (const auto& c : cases) {
    s->volume = c.volume;
    s->mute = c.mute;
    mixer_->SetMasterVolume(c.master);
    mixer_->SetMuted(c.masterMute);
    const auto out = MixSettled();
    EXPECT_NEAR(out[0], c.expected, 1e-5) << c.volume << " " << c.mute << " " << c.master;
    EXPECT_NEAR(out.back(), c.expected, 1e-5) << c.volume << " " << c.mute << " " << c.master;
    EXPECT_FLOAT_EQ(mixer_->masterVolume(), c.master);
  }
  // Mixed output is what GetOutputData reports.
  float last[4];
  mixer_->GetOutputData(last, 4);
  EXPECT_NEAR(last[3], 0.25f, 1e-5);
}

TEST_F(AudioSourceTest, SourcesSumAndLoudSumsAreSoftClipped) {
  mixer_->AttachDevice(true);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 8; ++i) sources.push_back(MakeSource("s" + std::to_string(i)));
  sources[0]->Play();
  sources[1]->Play();
  EXPECT_NEAR(MixSettled()[0], 0.5f, 1e-5);
  for (auto* s : sources) s->Play();  // 8 x 0.25 = 2
  const float loud = MixSettled()[0];
  EXPECT_GT(loud, 0.9f);
  EXPECT_LE(loud, 1.0f);
}

TEST_F(AudioSourceTest, HidingTheObjectStopsItsSourceAndShowingReplaysOnAwake) {
  AudioSource* s = MakeSource("mower", /*playOnAwake=*/true);
  EXPECT_TRUE(s->isPlaying());
  Frames(5);
  s->object().SetShown(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(mixer_->playingCount(), 0);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Log::Contains("the source is hidden or switched off"));
  s->object().SetShown(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->playTime(), 0);
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, RemovingThePlayingObjectLeavesNoVoiceBehind) {
  AudioSource* s = MakeSource("bag");
  s->Play();
  engine_.Destroy(&s->object());
  EXPECT_EQ(mixer_->playingCount(), 0);
  Frames(2);  // the mixer never touches the removed source
}

TEST_F(AudioSourceTest, AMissingClipLogsItsNameAndDoesNotPlay) {
  AudioSource* s = MakeSource("truck");
  s->clip = "no_such_sound.wav";
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(Log::Contains("no_such_sound.wav\": file not found"));
  s->clip.clear();
  s->Play();
  EXPECT_TRUE(Log::Contains("has no clip to play"));
}

// Clips handed over in the background (the first scene, loaded on the game
// thread) decode on workers; a run that must repeat frame for frame waits
// for them at their first play instead of starting silent, named or not.
TEST_F(AudioSourceTest, ARunThatRepeatsFrameForFrameWaitsForClipsStillLoading) {
  test::WriteFile(dir_ / "soon.wav",
                  test::MakeWav({3, 1, 48000, 32}, std::vector<float>(96000, 0.25f)));
  test::WriteFile(dir_ / "late.wav",
                  test::MakeWav({3, 1, 48000, 32}, std::vector<float>(48000, 0.25f)));
  mixer_->clips().SetWaitForLoads(true);
  mixer_->clips().PreloadInBackground({"soon.wav"});
  AudioSource* soon = MakeSource("soon");
  soon->clip = "soon.wav";
  AudioSource* late = MakeSource("late");
  late->clip = "late.wav";
  soon->Play();
  late->Play();
  EXPECT_FALSE(Log::Contains("still loading"));
  AudioClipLibrary::State state;
  EXPECT_NE(mixer_->clips().Find("soon.wav", state), nullptr);
  EXPECT_NE(mixer_->clips().Find("late.wav", state), nullptr);
  Frames(1);
  EXPECT_NEAR(soon->playTime(), 0.02f, 1e-4);
}

// A clip no scene named (set by code just before playing) is decoded on a
// worker: the source plays silent meanwhile, says so once, and then sounds
// from where its time has got to. One that cannot be read then stops.
TEST_F(AudioSourceTest, AClipNobodyPreloadedStartsSilentAndCatchesUp) {
  test::WriteFile(dir_ / "late.wav",
                  test::MakeWav({3, 1, 48000, 32}, std::vector<float>(48000, 0.25f)));
  AudioSource* s = MakeSource("late");
  s->clip = "late.wav";
  s->loop = true;
  AudioSource* broken = MakeSource("broken");
  broken->clip = "missing_too.wav";
  s->Play();
  broken->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(Log::Contains("\"late.wav\" on \"late\" is still loading"));
  EXPECT_TRUE(broken->isPlaying());  // nobody knows yet
  // Frames go by until the worker is done (a few milliseconds).
  for (int i = 0; i < 500 && mixer_->clips().Get("late.wav") == nullptr; ++i) Frames(1);
  mixer_->clips().Get("missing_too.wav");
  Frames(1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->playTime(), engine_.time().unscaledTime, 0.03f);
  const std::vector<float> out = MixSettled();
  EXPECT_NEAR(out[200], 0.25f, 1e-3);
  EXPECT_FALSE(broken->isPlaying());
  EXPECT_TRUE(Log::Contains("missing_too.wav\": file not found"));
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheOldSound) {
  AudioSource* s = MakeSource("tool");
  s->Play();
  s->clip = "other.wav";
  Frames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SpatialSourcesFadeWithDistanceAndPanTowardTheirSide) {
  mixer_->AttachDevice(true);
  SceneObject* ears = engine_.CreateObject("Camera");
  ears->AddComponent<AudioListener>();
  AudioSource* s = MakeSource("prop");
  s->spatial = true;
  s->minDistance = 2;
  s->maxDistance = 20;
  s->Play();
  struct Case {
    Vec3 at;
    float left, right;
  } cases[] = {
      {{0, 0, 1}, 0.25f, 0.25f},    // inside minDistance, ahead
      {{0, 0, 25}, 0, 0},           // beyond maxDistance
      {{2, 0, 0}, 0.125f, 0.25f},   // right: the left ear hears half
      {{-2, 0, 0}, 0.25f, 0.125f},  // left
      {{0, 0, 11}, 0.25f * (2 / 11.0f) * 0.5f, 0.25f * (2 / 11.0f) * 0.5f},  // halfway out
  };
  for (const auto& c : cases) {
    s->object().SetPosition(c.at);
    const auto out = MixSettled();
    EXPECT_NEAR(out[0], c.left, 1e-5) << c.at.x << "," << c.at.z;
    EXPECT_NEAR(out[1], c.right, 1e-5) << c.at.x << "," << c.at.z;
  }
  // Non-spatial sources ignore the distance.
  s->spatial = false;
  EXPECT_NEAR(MixSettled()[0], 0.25f, 1e-5);
}

TEST_F(AudioSourceTest, ReportsItsOwnOutputPerChannel) {
  mixer_->AttachDevice(true);
  AudioSource* s = MakeSource("radio");
  s->volume = 0.5f;
  {
    // Memory a voice may be given next, left full of noise: what was not
    // played yet must still read silent.
    std::unique_ptr<float[]> noise(new float[AudioMixer::kHistoryFrames * 2]);
    std::fill(noise.get(), noise.get() + AudioMixer::kHistoryFrames * 2, 7.0f);
    asm volatile("" : : "r"(noise.get()) : "memory");  // the writes are kept
  }
  s->Play();
  MixSettled(512);
  std::vector<float> left(10000, -1), right(4, -1);
  s->GetOutputData(left.data(), 10000, 0);
  s->GetOutputData(right.data(), 4, 1);
  // Older than anything played: beyond the history, and within it before the
  // first 1024 mixed frames.
  for (size_t i = 0; i + 1024 < left.size(); ++i) ASSERT_FLOAT_EQ(left[i], 0) << i;
  EXPECT_NEAR(left.back(), 0.125f, 1e-5);
  EXPECT_NEAR(right[3], 0.125f, 1e-5);
  s->Stop();
  s->GetOutputData(right.data(), 4, 1);
  EXPECT_FLOAT_EQ(right[3], 0);
  // Played again, it is given the block its last voice filled: what the new
  // voice has not played yet still reads silent.
  s->Play();
  MixSettled(128);
  s->GetOutputData(left.data(), 10000, 0);
  for (size_t i = 0; i + 256 < left.size(); ++i) ASSERT_FLOAT_EQ(left[i], 0) << i;
  EXPECT_NEAR(left.back(), 0.125f, 1e-5);
}

TEST_F(AudioSourceTest, RegistryListsTheSourceFieldsOperationsAndChecks) {
  TypeRegistry r;
  RegisterAudioTypes(r);
  const TypeInfo* t = r.Find("AudioSource");
  ASSERT_TRUE(t);
  ASSERT_TRUE(r.Find("AudioListener"));
  AudioSource* s = MakeSource("button");
  ASSERT_TRUE(t->operation("Play"));
  EXPECT_EQ(t->operation("Play")->call(*s, Json()), "");
  EXPECT_EQ(t->field("isPlaying")->get(*s), Json(true));
  EXPECT_EQ(t->operation("Stop")->call(*s, Json()), "");
  EXPECT_EQ(t->field("isPlaying")->get(*s), Json(false));
  s->volume = 2;
  EXPECT_NE(t->validators[0](*s).find("volume"), std::string::npos);
  s->volume = 1;
  s->maxDistance = 0.5f;
  EXPECT_NE(t->validators[0](*s).find("maxDistance"), std::string::npos);
}

}  // namespace
}  // namespace yw
