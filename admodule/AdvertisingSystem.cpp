/*
 * Turns ad, privacy and quit requests into named calls on the host attached to the engine. Every
 * operation but ADShowReward goes through Request, which logs a line and then makes the call;
 * ADShowReward does both itself because it also passes an argument. CallHost takes the method name
 * from its caller. No result comes back through these functions.
 */
#include "admodule/AdvertisingSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/HostBridge.h"

namespace yw {

namespace {
// Logs `line` (when not empty), then calls `method` on the host.
void Request(Engine& e, const char* line, const std::string& method) {
  // Callers pass "" for a call without a log line; the test then reads the terminating NUL, so the
  // pointer must not be null.
  if (*line) Log::Write(line);
  if (Host* h = EngineHost(e)) h->Call(method);
}
}  // namespace

void AdvertisingSystem::ADShowReward(Engine& e, const std::string& award) {
  Log::Write("ADShowReward:" + award);
  if (Host* h = EngineHost(e)) h->Call("ADShowReward", award);
}
void AdvertisingSystem::ADShowKaiPing(Engine& e) {
  Request(e, "ADShowKaiPing", "ADShowKaiPing");
}
void AdvertisingSystem::ADShowBanner(Engine& e) {
  Request(e, "ADShowBanner", "ADShowBanner");
}
void AdvertisingSystem::ADShowNative(Engine& e) {
  Request(e, "ADShowNative", "ADShowNative");
}
void AdvertisingSystem::ADShowNative_IntervalTime(Engine& e) {
  Request(e, "ADShowNative_IntervalTime", "ADShowNative_IntervalTime");
}
void AdvertisingSystem::ADShowNative_IntervalNumber(Engine& e) {
  Request(e, "ADShowNative_IntervalNumber", "ADShowNative_IntervalNumber");
}
void AdvertisingSystem::ADShowChaPing(Engine& e) {
  Request(e, "ADShowChaPing", "ADShowChaPing");
}
void AdvertisingSystem::ADShowQuit(Engine& e) {
  Request(e, "", "ADShowQuit");
}
void AdvertisingSystem::ADShowMoreExciting(Engine& e) {
  // Here the logged name and the host's method name differ.
  Request(e, "ADShowMoreExciting", "MoreExciting");
}
void AdvertisingSystem::ADShowMobileType(Engine& e) {
  Request(e, "ADShowMobileType", "ADShowMobileType");
}
void AdvertisingSystem::YinSiZhengCe(Engine& e) {
  Request(e, "YinSiZhengCe", "YinSiZhengCe");
}
void AdvertisingSystem::CloseAD(Engine& e) {
  Request(e, "", "CloseAD");
}
void AdvertisingSystem::OpenAD(Engine& e) {
  Request(e, "", "OpenAD");
}
void AdvertisingSystem::CallHost(Engine& e, const std::string& method) {
  Request(e, "", method);
}

}  // namespace yw
