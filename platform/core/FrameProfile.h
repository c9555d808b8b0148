#pragma once
// Where a frame's time goes: wall-clock and thread CPU time per phase of
// Engine::RunFrame, for benchmarks and tools that look for long frames. A
// frame with a long wall time but a short CPU time was the thread waiting
// (descheduled, or blocked in the kernel), not work. Off unless an engine is
// given one (Engine::SetFrameProfile); a lap then costs two clock reads.
#include <array>
#include <cstdint>
#include <ctime>

namespace yw {

enum class FramePhase : uint8_t {
  FrameStart,   // frame-start listeners (host messages)
  Starts,       // pending Start hooks
  Physics,      // physics steps: syncing bodies, finding overlaps
  Triggers,     // trigger reports delivered
  FixedUpdate,  // FixedUpdate hooks
  Update,       // Update hooks
  Delayed,      // due delayed calls and routines
  Navigation,   // agents move
  LateUpdate,   // LateUpdate hooks
  Removals,     // removals and scene switches
  FrameEnd,     // end-of-frame listeners other than the store's commit
  StoreCommit,  // the store's commit at the frame's end
  Count
};

const char* FramePhaseName(FramePhase phase);

struct PhaseTimes {
  std::array<double, static_cast<size_t>(FramePhase::Count)> wallUs{};
  std::array<double, static_cast<size_t>(FramePhase::Count)> cpuUs{};
  int logLines = 0;  // lines the log wrote during the frame
};

class FrameProfile {
 public:
  // Starts a frame: the times of the last one are dropped.
  void BeginFrame();
  // Charges the time since the last lap (or BeginFrame) to `phase`.
  void Lap(FramePhase phase);
  // Ends the frame (the log lines it wrote are counted).
  void EndFrame();
  const PhaseTimes& last() const { return times_; }

  // The current thread's CPU time, in microseconds.
  static double ThreadCpuUs();
  static double WallUs();

 private:
  PhaseTimes times_;
  double wall_ = 0, cpu_ = 0;
  uint64_t logLinesAtStart_ = 0;
};

}  // namespace yw
