#pragma once
// The platform log. Lines go to stderr and to a short in-memory history that
// tests read. The game can switch it off for the rest of a run.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace yw {

class Log {
 public:
  static void Write(std::string_view line);
  // Engine errors are always written, even with the log switched off.
  static void Error(std::string_view line);
  // Lines of the host app (its own log, which the game's switch does not
  // silence): always written.
  static void Host(std::string_view line);
  // The game switches its diagnostic log off for the rest of a run.
  static void SetEnabled(bool on);
  static bool Enabled();
  // Debugging (--log): the log stays on whatever SetEnabled asks.
  static void SetKeepOn(bool on);
  // Echo to stderr (on by default; tests switch it off to stay quiet).
  static void SetEcho(bool on);
  static const std::deque<std::string>& History();
  static bool Contains(std::string_view text);
  static void ClearHistory();
  // Lines written since the program started (profiling).
  static uint64_t LinesWritten();
};

}  // namespace yw
