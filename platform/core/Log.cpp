/*
 * Holds one log state for the whole process. Write obeys the enabled switch, while Error and Host
 * go straight to Append, which counts the line, echoes it if asked and stores it in a bounded
 * history.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace yw {

namespace {
struct LogState {
  bool enabled = true;
  bool keepOn = false;
  bool echo = true;
  std::deque<std::string> history;
  uint64_t written = 0;
};
LogState& State() {
  static LogState s;
  return s;
}
constexpr size_t kHistoryLimit = 512;

void Append(std::string_view line) {
  auto& s = State();
  // Trimming and ClearHistory leave this count alone, so the difference of two readings is the
  // number of lines written between them.
  ++s.written;
  // A string_view need not end in a zero, hence the explicit length.
  if (s.echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  s.history.emplace_back(line);
  if (s.history.size() > kHistoryLimit) s.history.pop_front();
}
}  // namespace

void Log::Write(std::string_view line) {
  if (State().enabled) Append(line);
}
void Log::Error(std::string_view line) {
  Append(line);
}
void Log::Host(std::string_view line) {
  Append(line);
}
void Log::SetEnabled(bool on) {
  State().enabled = on || State().keepOn;
}
void Log::SetKeepOn(bool on) {
  State().keepOn = on;
  if (on) State().enabled = true;
}
bool Log::Enabled() {
  return State().enabled;
}
void Log::SetEcho(bool on) {
  State().echo = on;
}
const std::deque<std::string>& Log::History() {
  return State().history;
}
bool Log::Contains(std::string_view text) {
  for (const auto& l : State().history)
    if (l.find(text) != std::string::npos) return true;
  return false;
}
uint64_t Log::LinesWritten() {
  return State().written;
}
void Log::ClearHistory() {
  State().history.clear();
}

}  // namespace yw
