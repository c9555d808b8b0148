#include "game/ambience/vintageRadioCassete.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "app/session/GameSession.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/render/Shape.h"
#include "tests/app/ShippedGame.h"

namespace yw {
namespace {

using test::ShippedGame;
using test::TestFolder;

// The meter's level angle: -55 at silence, +55 from 18 dB above the 0.1
// reference (after the doubling the radio applies before it asks).
TEST(vintageRadioCassete, LevelAngleRunsFromSilenceToEighteenDecibels) {
  vintageRadioCassete radio;
  const auto block = [](float amplitude) { return std::vector<float>(1024, amplitude); };
  // A constant amplitude a has r = a / sqrt(2) with the half weighting.
  const float zeroDb = 0.1f * std::sqrt(2.0f);
  struct Case {
    float amplitude;
    float angle;
  } cases[] = {
      {0, -55},                                                 // silence: minus infinity, clamped
      {zeroDb * std::pow(10.0f, -20 / 20.0f), -55},             // below -10 dB
      {zeroDb * std::pow(10.0f, -10 / 20.0f), -55},             // the bottom of the range
      {zeroDb, 110 * 10 / 28.0f - 55},                          // 0 dB
      {zeroDb * std::pow(10.0f, 18 / 20.0f), 55},               // the top of the range
      {1, 110 * (20 * std::log10(1 / zeroDb) + 10) / 28 - 55},  // full scale: about 17 dB
      {2, 55},                                                  // beyond the range
  };
  for (const auto& c : cases)
    EXPECT_NEAR(radio.LevelAngle(block(c.amplitude)), c.angle, 1e-3) << c.amplitude;
  // Sign does not matter: the level is a power.
  EXPECT_NEAR(radio.LevelAngle(block(-zeroDb)), radio.LevelAngle(block(zeroDb)), 1e-5);
}

// The demo stage's radio, played: a loud passage of its clip swings the left
// needle into its meter's red zone as the peak lamp lights; stopped, the
// needle falls back to the other end of the scale and the lamp goes dark.
TEST(vintageRadioCassete, TheDemoRadiosLoudPassagesSwingTheNeedleIntoTheRedZoneAndLightTheLamp) {
  Log::SetEcho(false);
  const TestFolder dir("radio");
  {
    SessionOptions o = ShippedGame("DemoGamePlay", dir);
    o.lockstep = true;
    GameSession session(o);
    std::string err;
    ASSERT_TRUE(session.Start(err)) << err;
    auto* radio = session.engine().FindComponent<vintageRadioCassete>();
    ASSERT_NE(radio, nullptr);
    SceneObject* needle = radio->needleLeft.get();
    SceneObject* meter = needle->parent();
    SceneObject* red = meter->FindChild("Red");
    ASSERT_NE(red, nullptr);
    const Shape* lamp = radio->peakLedLeft->GetComponent<Shape>();
    // Across the meter's face, from its centre: where the needle's tip and the red zone lie.
    auto tipSide = [&] {
      return meter->InverseTransformPoint(needle->TransformPoint({0, 0.24f, 0})).x;
    };
    const float redSide = meter->InverseTransformPoint(red->position()).x;
    ASSERT_GT(std::fabs(redSide), 0.05f);

    bool lit = false;
    for (int frame = 0; frame < 60 * 12 && !lit; ++frame) {
      session.Frame(1.0f / 60);
      lit = lamp->color == radio->materialLedOn;
    }
    ASSERT_TRUE(lit) << "the lamp never lit in 12 s of the clip";
    EXPECT_GT(tipSide() * redSide, 0)
        << "the needle lights the lamp pointing away from the red zone";

    radio->audioSource->Stop();
    for (int frame = 0; frame < 60; ++frame) session.Frame(1.0f / 60);
    EXPECT_EQ(lamp->color, radio->materialLedOff);
    EXPECT_LT(tipSide() * redSide, 0) << "at rest the needle stands at the quiet end";
    session.Shutdown();
  }
  Log::SetEcho(true);
}

}  // namespace
}  // namespace yw
