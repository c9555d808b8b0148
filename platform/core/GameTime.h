#pragma once
// Frame time, game-time scale and real time for the current frame.
#include <cstdint>

namespace yw {

struct GameTime {
  // Seconds of game time this frame (real time x scale); reads the fixed step
  // (0.02 s) inside physics-step hooks.
  float deltaTime = 0;
  float unscaledDeltaTime = 0;  // real seconds this frame
  float timeScale = 1;          // 1 while playing, 0 while paused
  double time = 0;              // game seconds since the engine started
  double unscaledTime = 0;      // real seconds since the engine started
  float fixedDeltaTime = 0.02f;
  int64_t frameCount = 0;
};

}  // namespace yw
