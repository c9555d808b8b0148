/*
 * Splits a frame's time among its phases by reading a wall clock and a thread CPU clock at each
 * boundary. BeginFrame takes the first readings, Lap charges the time since the previous reading
 * to the phase that has just ended, and EndFrame works out the log line count. Lap therefore
 * belongs after a phase's work, and time past the last lap is charged to no phase.
 */
#include "platform/core/FrameProfile.h"

#include <chrono>

#include "platform/core/Log.h"

namespace yw {

const char* FramePhaseName(FramePhase phase) {
  switch (phase) {
    case FramePhase::FrameStart:
      return "frame start";
    case FramePhase::Starts:
      return "starts";
    case FramePhase::Physics:
      return "physics";
    case FramePhase::Triggers:
      return "triggers";
    case FramePhase::FixedUpdate:
      return "fixed update";
    case FramePhase::Update:
      return "update";
    case FramePhase::Delayed:
      return "delayed calls";
    case FramePhase::Navigation:
      return "navigation";
    case FramePhase::LateUpdate:
      return "late update";
    case FramePhase::Removals:
      return "removals";
    case FramePhase::FrameEnd:
      return "frame end";
    case FramePhase::StoreCommit:
      return "store commit";
    case FramePhase::Count:
      break;
  }
  return "?";
}

double FrameProfile::ThreadCpuUs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

double FrameProfile::WallUs() {
  return std::chrono::duration<double, std::micro>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void FrameProfile::BeginFrame() {
  times_ = {};
  logLinesAtStart_ = Log::LinesWritten();
  wall_ = WallUs();
  cpu_ = ThreadCpuUs();
}

void FrameProfile::Lap(FramePhase phase) {
  const double wall = WallUs(), cpu = ThreadCpuUs();
  const auto i = static_cast<size_t>(phase);
  // Added, not assigned, so a phase lapped twice in a frame sums up: 300 and 200 give 500.
  times_.wallUs[i] += wall - wall_;
  times_.cpuUs[i] += cpu - cpu_;
  wall_ = wall;
  cpu_ = cpu;
}

void FrameProfile::EndFrame() {
  times_.logLines = static_cast<int>(Log::LinesWritten() - logLinesAtStart_);
}

}  // namespace yw
