// Runner scripts: the input is a script played on GameScene (where the
// play-through scenarios that seed it run), at most 120 frames of it, from a
// fresh start and an empty store.
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/runner/Script.h"
#include "app/session/GameSession.h"
#include "fuzz/FuzzCommon.h"
#include "platform/core/Log.h"

#ifndef YW_ASSETS_DIR
#define YW_ASSETS_DIR "assets"
#endif

using namespace yw;

namespace {

constexpr int kMaxFrames = 120;

std::ostringstream quiet;  // the runner's own lines about failed expectations
std::string assets;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetEcho(false);
  std::cerr.rdbuf(quiet.rdbuf());
  assets = fuzz::GameAssetsWithoutSounds(YW_ASSETS_DIR).string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fresh game on an empty store for every input: a script always plays the same way.
  SessionOptions o;
  o.storePath = (fuzz::TempDir() / "store.db").string();
  o.newStore = true;
  o.assetsDir = assets;
  o.scene = "GameScene";
  GameSession session(o);
  std::string err;
  if (!session.Start(err)) std::abort();
  quiet.str("");
  std::ostringstream out;
  ScriptPlayer player(session, 1.0f / 60.0f, out);
  if (!player.LoadText(std::string(reinterpret_cast<const char*>(data), size), err)) return 0;
  int code = 0;
  for (int frames = 0; frames < kMaxFrames && player.Step(code); ++frames) {
  }
  return 0;
}
