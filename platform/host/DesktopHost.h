#pragma once
// The desktop stand-in for the phone's host activity. It knows the activity's
// methods and its two fields, logs every call with its method and argument
// (the host's own log, which the game's log switch does not silence), and
// answers rewarded-video requests ("ADShowReward") as set by --ads:
//   none      no ads: every request is answered at once with a failure text;
//             the host never reports ads as available;
//   simulate  ads are available (reported to the game when it first reads
//             "platformName", as a phone's ad network reports ready after
//             start-up); a request plays a full-screen "video" for
//             videoSeconds of real time (drawn by the window, a timer
//             headless), then answers "Reward". Requests made while one plays
//             wait their turn; each gets its own answer;
//   fail      ads are available, but every request is answered at once with a
//             failure text.
// Answers are "ReceiveRewardFromAndroid" messages to the object named by
// rewardReceiver, delivered at the start of the next frame.
#include <optional>
#include <string>
#include <vector>

#include "platform/host/Host.h"

namespace yw {

enum class DesktopAds { None, Simulate, Fail };
// "none", "simulate", "fail"; false for anything else.
bool ParseDesktopAds(const std::string& text, DesktopAds& out);

struct DesktopHostOptions {
  DesktopAds ads = DesktopAds::None;
  std::string platformName = "VIVO";  // the static text field "platformName"
  bool enableAD = true;               // the boolean field "EnableAD"
  float videoSeconds = 3;             // simulate: length of a video, real seconds
  std::string rewardReceiver = "AdEmpty";
};

class DesktopHost : public Host {
 public:
  struct CallRecord {
    std::string method;
    std::optional<std::string> argument;
  };

  explicit DesktopHost(DesktopHostOptions options = {});

  const char* name() const override { return "desktop"; }
  bool Call(const std::string& method) override;
  bool Call(const std::string& method, const std::string& argument) override;
  bool ReadStaticText(const std::string& field, std::string& out) override;
  bool ReadBool(const std::string& field, bool& out) override;
  void BeginFrame(float realSeconds) override;
  bool coversGame() const override { return !videos_.empty(); }

  const DesktopHostOptions& options() const { return options_; }
  // Every call made, in order, failed ones (unknown methods) included.
  const std::vector<CallRecord>& calls() const { return calls_; }
  // How many calls went to `method` (with `argument`, when given).
  int CallCount(const std::string& method, const std::optional<std::string>& argument = {}) const;
  // Seconds left of the video playing now; negative while none plays.
  float videoSecondsLeft() const { return videos_.empty() ? -1.0f : left_; }
  // Videos asked for and not yet answered, the playing one included.
  size_t videosWaiting() const { return videos_.size(); }

 private:
  bool Record(const std::string& method, const std::optional<std::string>& argument);
  void Reply(const std::string& text);

  DesktopHostOptions options_;
  std::vector<CallRecord> calls_;
  std::vector<std::string> videos_;  // award names, the playing one first
  float left_ = 0;
};

}  // namespace yw
