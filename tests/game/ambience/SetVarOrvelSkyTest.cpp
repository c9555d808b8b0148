/*
 * Runs the game clock frame by frame and checks what it switches. Minutes holds the hour, Seconds
 * the minute within it, and SpeedTime the clock minutes that pass per second of game time. A test
 * sets a time with At, lets engine.RunFrame move it on, then reads the clock, its text and the
 * wired objects. The wired objects follow the hour one frame late, because a frame acts on the
 * hour it began with and only then advances. Sleep and RunUntilAwake cover the fast night, which
 * ends at nine.
 */
#include "game/ambience/SetVarOrvelSky.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Shape.h"
#include "platform/scenefile/TypeRegistry.h"
#include "platform/ui/Text.h"

namespace yw {
namespace {

// The clock with everything it switches: music, night object, cut-scene
// camera, the controls canvas, the player's camera and the clock text.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearHistory();
    music = engine.CreateObject("Music");
    night = engine.CreateObject("Night");
    cutCamera = engine.CreateObject("CutCamera");
    // Hidden at first, so that seeing it shown later proves that the sleep started the cut-scene.
    cutCamera->SetShown(false);
    canvas = engine.CreateObject("Canvas");
    playerCamera = engine.CreateObject("PlayerCamera")->AddComponent<Camera>();
    text = engine.CreateObject("Clock")->AddComponent<Text>();
    clock = engine.CreateObject("OrvelController")->AddComponent<SetVarOrvelSky>();
    clock->MusicFone = music;
    clock->ProjectX = night;
    clock->AnimationCamera = cutCamera;
    clock->CanvasObject = canvas;
    clock->CamPlayer = playerCamera;
    clock->TextTime = text;
  }
  // Only the two fields change here; text, music, night object and darkness follow at the next
  // RunFrame.
  void At(float hour, float minute) {
    clock->Minutes = hour;
    clock->Seconds = minute;
  }
  void Sleep() {
    clock->StartSleep();
    clock->SpeedTime = 120;  // what the player's bed does after StartSleep
  }
  // Runs frames of dt until the sleep ends; the game seconds it took.
  float RunUntilAwake(float dt) {
    float t = 0;
    // The frame limit makes a sleep that never ends fail its test instead of hanging it. If no
    // sleep is running, the result is 0.
    for (int i = 0; i < 100000 && clock->GoSleep; ++i) {
      engine.RunFrame(dt);
      t += dt;
    }
    return t;
  }

  Engine engine;
  SceneObject *music, *night, *cutCamera, *canvas;
  Camera* playerCamera;
  Text* text;
  SetVarOrvelSky* clock;
};

// Halves round to the even minute, so 42.5 gives 42 but 43.5 gives 44. The minute is padded to two
// digits, the hour is not.
TEST(ClockText, PrintsHourAndRoundedMinuteOfTwoDigits) {
  struct Case {
    float hour, minute;
    const char* text;
  } cases[] = {{9, 5.4f, "9:05"},  {13, 42.5f, "13:42"}, {13, 43.5f, "13:44"}, {0, 0, "0:00"},
               {9, 58.6f, "9:59"}, {23, 0.49f, "23:00"}, {14, 9.5f, "14:10"},  {8, 1, "8:01"}};
  for (const auto& c : cases)
    EXPECT_EQ(SetVarOrvelSky::FormatTime(c.hour, c.minute), c.text) << c.hour << " " << c.minute;
}

TEST_F(ClockTest, AnHourHasFiftyNineMinutes) {
  At(8, 0);
  // 117 frames of half a second give 58.5; the next one reaches 59, which turns the hour and puts
  // the minute back to 0. Halves are exact in a float, so the sum does not drift.
  for (int i = 0; i < 117; ++i) engine.RunFrame(0.5f);
  EXPECT_EQ(clock->Minutes, 8);
  EXPECT_FLOAT_EQ(clock->Seconds, 58.5f);
  EXPECT_EQ(text->text, "8:58");  // 58.5 rounds to the even neighbour
  engine.RunFrame(0.5f);
  EXPECT_EQ(clock->Minutes, 9);
  EXPECT_EQ(clock->Seconds, 0);
  EXPECT_EQ(text->text, "9:00");
}

TEST_F(ClockTest, MidnightWrapsToHourZero) {
  At(23, 58.9f);
  clock->SpeedTime = 1;
  // 58.9 + 0.2 passes 59, so hour 23 turns to 0. The 0.1 left over is dropped, not carried into
  // the new hour.
  engine.RunFrame(0.2f);
  EXPECT_EQ(clock->Minutes, 0);
  EXPECT_EQ(clock->Seconds, 0);
  EXPECT_EQ(text->text, "0:00");
}

TEST_F(ClockTest, AtMostOneHourPassesPerFrame) {
  At(14, 0);
  clock->SpeedTime = 120;
  // Two hours' worth of minutes still turns the hour once, and the rest is lost. At this rate a
  // frame longer than 59 / 120 s, about half a second, therefore slows the clock.
  engine.RunFrame(1.0f);  // 120 clock minutes in one frame
  EXPECT_EQ(clock->Minutes, 15);
  EXPECT_EQ(clock->Seconds, 0);
}

TEST_F(ClockTest, TimeLineReadsHourPlusMinuteOverHundred) {
  At(9, 30);
  // A frame of no length recomputes TimeLine without moving the time: 9 + 30 / 100 = 9.3, not the
  // 9.5 of a true fraction of an hour.
  engine.RunFrame(0);
  EXPECT_FLOAT_EQ(clock->TimeLine, 9.3f);
}

TEST_F(ClockTest, MusicByDayNightObjectAtNight) {
  At(20, 58.5f);
  engine.RunFrame(1.0f);  // the hour turns 21 during this frame
  EXPECT_EQ(clock->Minutes, 21);
  EXPECT_TRUE(music->shownSelf());
  EXPECT_FALSE(night->shownSelf());
  engine.RunFrame(0.01f);
  EXPECT_FALSE(music->shownSelf());
  EXPECT_TRUE(night->shownSelf());

  At(6, 58.5f);
  engine.RunFrame(1.0f);
  EXPECT_EQ(clock->Minutes, 7);
  EXPECT_TRUE(night->shownSelf());
  engine.RunFrame(0.01f);
  EXPECT_TRUE(music->shownSelf());
  EXPECT_FALSE(night->shownSelf());
}

TEST_F(ClockTest, SleepFromTenAtNightEndsAtNineWithNormalRate) {
  At(22, 0);
  engine.RunFrame(0.01f);
  Sleep();
  EXPECT_TRUE(clock->GoSleep);
  EXPECT_TRUE(cutCamera->shownSelf());
  EXPECT_FALSE(canvas->shownSelf());
  EXPECT_FALSE(playerCamera->enabled());

  // Each frame adds two clock minutes, so an hour takes 30 frames (29 reach only 58) and eleven
  // hours take 5.5 s. The tolerance covers this rounding up and the extra frame before waking.
  const float took = RunUntilAwake(1.0f / 60);
  // Eleven clock hours at 120 clock minutes a second: 11 * 59 / 120 = 5.4 s.
  EXPECT_NEAR(took, 11 * 59 / 120.0f, 0.2f);
  EXPECT_EQ(clock->Minutes, 9);
  EXPECT_EQ(clock->SpeedTime, 1);
  EXPECT_FALSE(cutCamera->shownSelf());
  EXPECT_TRUE(canvas->shownSelf());
  EXPECT_TRUE(playerCamera->enabled());
  EXPECT_TRUE(Log::Contains("结束过场动画"));
}

TEST_F(ClockTest, SleepStartedInTheNineOClockHourRunsToNextMorning) {
  At(9, 30);
  Sleep();
  // Sleep ends when the hour is nine, so one begun within that hour is first moved on to ten;
  // otherwise it would be over at once.
  EXPECT_EQ(clock->Minutes, 10);
  const float took = RunUntilAwake(1.0f / 60);
  EXPECT_NEAR(took, 23 * 59 / 120.0f, 0.3f);  // 10:00 round to 9:00
  EXPECT_EQ(clock->Minutes, 9);
  EXPECT_FALSE(clock->GoSleep);
}

TEST_F(ClockTest, SleepAtTenToNineEndsTheFrameAfterTheHourTurns) {
  At(8, 50);
  Sleep();
  int frames = 0;
  // The minute runs 52, 54, 56, 58 and then 60, which turns the hour in the fifth frame.
  while (clock->Minutes != 9 && frames < 1000) {
    engine.RunFrame(1.0f / 60);
    ++frames;
  }
  EXPECT_EQ(frames, 5);  // nine clock minutes at two a frame
  EXPECT_TRUE(clock->GoSleep);
  engine.RunFrame(1.0f / 60);
  EXPECT_FALSE(clock->GoSleep);
  EXPECT_EQ(clock->SpeedTime, 1);
}

TEST_F(ClockTest, ClockStandsStillWhileGameTimeIsStopped) {
  At(12, 10);
  engine.SetTimeScale(0);
  for (int i = 0; i < 10; ++i) engine.RunFrame(1.0f);
  EXPECT_EQ(clock->Minutes, 12);
  EXPECT_EQ(clock->Seconds, 10);
}

TEST_F(ClockTest, SkyDarknessFollowsTheClock) {
  // Full day lasts from 7 to 20 and full night from 21 to 6; the hour between is a ramp, half dark
  // at 20.5 and at 6.5.
  struct Case {
    float hours, night;
  } cases[] = {{12, 0},    {19.99f, 0}, {20.5f, 0.5f}, {21, 1},
               {23.9f, 1}, {3, 1},      {6.5f, 0.5f},  {7, 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(SetVarOrvelSky::NightFactor(c.hours), c.night, 1e-4f) << c.hours;
  // Dusk darkens steadily.
  for (float h = 20; h < 21; h += 0.05f)
    EXPECT_LE(SetVarOrvelSky::NightFactor(h), SetVarOrvelSky::NightFactor(h + 0.05f));

  At(22, 0);
  engine.RunFrame(0.01f);
  EXPECT_EQ(engine.renderSettings().night, 1);
  At(13, 0);
  engine.RunFrame(0.01f);
  EXPECT_EQ(engine.renderSettings().night, 0);

  // Leaving the game scene at night: whatever comes next is not drawn dark.
  At(23, 0);
  // Darkness is back at 1 before the clock is destroyed, since the 13:00 check above left it at 0
  // and the reset would otherwise prove nothing.
  engine.RunFrame(0.01f);
  ASSERT_EQ(engine.renderSettings().night, 1);
  engine.Destroy(&clock->object());
  engine.RunFrame(0.01f);
  EXPECT_EQ(engine.renderSettings().night, 0);
}

TEST(ClockSettings, OutOfRangeStartingValuesAreRefused) {
  TypeRegistry reg;
  SetVarOrvelSky::Register(reg);
  const TypeInfo* info = reg.Find("SetVarOrvelSky");
  ASSERT_NE(info, nullptr);
  // Runs the registered validators on a clock outside any engine and returns the first complaint,
  // or an empty string if the values pass.
  auto check = [&](float hour, float minute, float rate) {
    SetVarOrvelSky c;
    c.Minutes = hour;
    c.Seconds = minute;
    c.SpeedTime = rate;
    std::string err;
    for (auto& v : info->validators)
      if (err.empty()) err = v(c);
    return err;
  };
  EXPECT_EQ(check(8, 0, 1), "");
  EXPECT_EQ(check(23, 58.9f, 120), "");
  // The message must name the offending field. Hours are whole numbers up to 23, minutes stay
  // below 59 and the rate may not be negative.
  EXPECT_NE(check(24, 0, 1).find("Minutes"), std::string::npos);
  EXPECT_NE(check(8.5f, 0, 1).find("Minutes"), std::string::npos);
  EXPECT_NE(check(8, 59, 1).find("Seconds"), std::string::npos);
  EXPECT_NE(check(8, 0, -1).find("SpeedTime"), std::string::npos);
}

}  // namespace
}  // namespace yw
