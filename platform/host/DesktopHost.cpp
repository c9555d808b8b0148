/*
 * Plays the part of a phone's host on a computer: it records and logs method calls, and answers
 * reward requests by posting messages to the game. A request is either answered inside Call or,
 * when simulating, queued in videos_. BeginFrame then counts left_ down for the front entry and
 * answers it when the time is up. The queue and left_ belong together: left_ has a meaning only
 * while the queue holds something.
 */
#include "platform/host/DesktopHost.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace yw {

namespace {

// The host activity's methods: those taking one text, then those taking none.
const char* const kTextMethods[] = {"ADShowReward"};
const char* const kPlainMethods[] = {"ADShowKaiPing",
                                     "ADShowBanner",
                                     "ADShowChaPing",
                                     "ADShowNative",
                                     "ADShowNative_IntervalTime",
                                     "ADShowNative_IntervalNumber",
                                     "ADShowQuit",
                                     "MoreExciting",
                                     "ADShowMobileType",
                                     "YinSiZhengCe",
                                     "SignOutOnlyAccount",
                                     "DisableShowBanner",
                                     "EnableShowBanner",
                                     "DestroyNativeAd",
                                     "CloseAD",
                                     "OpenAD"};

// The same name can be known in one form only: "ADShowReward" needs a text, and without one it is
// reported as no such method.
bool Known(const std::string& method, bool withText) {
  if (withText)
    return std::find(std::begin(kTextMethods), std::end(kTextMethods), method) !=
           std::end(kTextMethods);
  return std::find(std::begin(kPlainMethods), std::end(kPlainMethods), method) !=
         std::end(kPlainMethods);
}

constexpr const char* kReplyOperation = "ReceiveRewardFromAndroid";
constexpr const char* kNoAds = "fail: no ads on this computer";
constexpr const char* kFailed = "fail: the video could not be shown";

}  // namespace

// On an unknown text, out keeps the value it had.
bool ParseDesktopAds(const std::string& text, DesktopAds& out) {
  if (text == "none")
    out = DesktopAds::None;
  else if (text == "simulate")
    out = DesktopAds::Simulate;
  else if (text == "fail")
    out = DesktopAds::Fail;
  else
    return false;
  return true;
}

DesktopHost::DesktopHost(DesktopHostOptions options) : options_(std::move(options)) {
  // Written as a negated comparison so that NaN is caught along with negative lengths. A length of
  // 0 ends a video at the next BeginFrame.
  if (!(options_.videoSeconds >= 0) || !std::isfinite(options_.videoSeconds))
    options_.videoSeconds = 0;
}

// The call is stored before the outcome of the lookup matters, so calls_ and CallCount include
// unknown methods too.
bool DesktopHost::Record(const std::string& method, const std::optional<std::string>& argument) {
  calls_.push_back({method, argument});
  const bool known = Known(method, argument.has_value());
  Log::Host(std::string("host: ") + method + (argument ? "(\"" + *argument + "\")" : "()") +
            (known ? "" : " - no such method"));
  return known;
}

bool DesktopHost::Call(const std::string& method) {
  return Record(method, std::nullopt);
}

bool DesktopHost::Call(const std::string& method, const std::string& argument) {
  if (!Record(method, argument)) return false;
  if (method != "ADShowReward") return true;
  switch (options_.ads) {
    case DesktopAds::None:
      Reply(kNoAds);
      break;
    case DesktopAds::Fail:
      Reply(kFailed);
      break;
    case DesktopAds::Simulate:
      // The timer is set only when nothing is playing, since a request made during a video must
      // not restart it. With 3-second videos and a second request after 1 second, left_ stays at
      // 2.
      if (videos_.empty()) left_ = options_.videoSeconds;
      videos_.push_back(argument);
      break;
  }
  return true;
}

bool DesktopHost::ReadStaticText(const std::string& field, std::string& out) {
  if (field != "platformName") return false;
  out = options_.platformName;
  // Reading this field has a side effect: unless ads are None, it also posts the message that ads
  // are available. Fail posts it as well, and its requests fail later.
  if (options_.ads != DesktopAds::None)
    messages().Post({options_.rewardReceiver, "SetAdTagToTrue", ""});
  return true;
}

bool DesktopHost::ReadBool(const std::string& field, bool& out) {
  if (field != "EnableAD") return false;
  out = options_.enableAD;
  return true;
}

void DesktopHost::BeginFrame(float realSeconds) {
  if (videos_.empty()) return;
  // A negative frame time counts as zero, so the countdown cannot run backwards.
  left_ -= std::max(0.0f, realSeconds);
  // A frame never finishes more than one video: each starts when the last ends.
  if (left_ > 1e-6f) return;
  Log::Host("host: the video for \"" + videos_.front() + "\" was watched");
  videos_.erase(videos_.begin());
  Reply("Reward");
  // The next video gets its full length, and time left over from a long frame is dropped. With two
  // 3-second videos queued, a 7-second frame takes left_ to -4, answers the first and starts the
  // second at 3.
  left_ = options_.videoSeconds;
}

void DesktopHost::Reply(const std::string& text) {
  messages().Post({options_.rewardReceiver, kReplyOperation, text});
}

// Without an argument, calls count whatever text they carried, or none. An empty string is an
// argument too, and matches only calls made with an empty text.
int DesktopHost::CallCount(const std::string& method,
                           const std::optional<std::string>& argument) const {
  int n = 0;
  for (const auto& c : calls_)
    if (c.method == method && (!argument || c.argument == argument)) ++n;
  return n;
}

}  // namespace yw
