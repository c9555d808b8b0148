#include "game/ambience/vintageRadioCassete.h"

#include <gtest/gtest.h>

#include <cmath>

namespace yw {
namespace {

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

}  // namespace
}  // namespace yw
