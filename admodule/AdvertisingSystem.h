#pragma once
// One class-level operation per host request: each writes its log line, then
// makes one call to the host app (platform/host). Without a host, or when the
// host fails, the call has no effect and writes nothing more.
#include <string>

namespace yw {

class Engine;

class AdvertisingSystem {
 public:
  AdvertisingSystem() = delete;

  static void ADShowReward(Engine& e, const std::string& award);  // rewarded video
  static void ADShowKaiPing(Engine& e);                           // splash
  static void ADShowBanner(Engine& e);
  static void ADShowNative(Engine& e);
  static void ADShowNative_IntervalTime(Engine& e);
  static void ADShowNative_IntervalNumber(Engine& e);
  static void ADShowChaPing(Engine& e);  // interstitial
  static void ADShowQuit(Engine& e);
  static void ADShowMoreExciting(Engine& e);
  static void ADShowMobileType(Engine& e);
  static void YinSiZhengCe(Engine& e);  // the host's privacy-policy page
  static void CloseAD(Engine& e);
  static void OpenAD(Engine& e);

  // A host call with no log line, for the facade's direct calls.
  static void CallHost(Engine& e, const std::string& method);
};

}  // namespace yw
