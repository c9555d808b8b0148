// Scene and template files: the input is a scene file; each line
// "--- NAME" starts a template file NAME.json (letters and digits) that the
// scene may use. The scene is loaded into a running game with every component
// type the game registers, and two frames run.
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/session/GameSession.h"
#include "fuzz/FuzzCommon.h"
#include "platform/core/Log.h"

#ifndef YW_ASSETS_DIR
#define YW_ASSETS_DIR "assets"
#endif

namespace fs = std::filesystem;
using namespace yw;

namespace {

fs::path Assets() {
  return fuzz::TempDir() / "assets";
}

std::unique_ptr<GameSession>& Session() {
  static std::unique_ptr<GameSession> s;
  return s;
}

void Restart() {
  SessionOptions o;
  o.scene = "Empty";
  o.assetsDir = Assets().string();
  o.storePath = (fuzz::TempDir() / "store.db").string();
  o.newStore = true;
  Session() = std::make_unique<GameSession>(o);
  std::string err;
  if (!Session()->Start(err)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetEcho(false);
  // Copies of the game's own templates beside the fuzzed scene, and no sounds.
  const fs::path real = YW_ASSETS_DIR;
  fs::create_directories(Assets() / "scenes");
  fs::create_directories(Assets() / "templates");
  fs::create_directories(Assets() / "sounds");
  for (const auto& e : fs::directory_iterator(real / "templates"))
    fs::copy_file(e.path(), Assets() / "templates" / e.path().filename());
  fuzz::WriteFile(Assets() / "scenes/Empty.json", R"({"objects": []})");
  Restart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  // Split off the templates.
  std::vector<fs::path> written;
  size_t end = in.find("\n--- ");
  fuzz::WriteFile(Assets() / "scenes/Fuzz.json", in.substr(0, end));
  while (end != std::string_view::npos) {
    const size_t nameAt = end + 5;
    const size_t lineEnd = in.find('\n', nameAt);
    if (lineEnd == std::string_view::npos) break;
    std::string name(in.substr(nameAt, lineEnd - nameAt));
    end = in.find("\n--- ", lineEnd);
    bool ok = !name.empty() && name.size() < 32;
    for (char c : name) ok = ok && std::isalnum(static_cast<unsigned char>(c));
    if (!ok) continue;
    const fs::path p = Assets() / "templates" / ("Fuzz" + name + ".json");
    fuzz::WriteFile(p, in.substr(lineEnd + 1, end == std::string_view::npos ? std::string_view::npos
                                                                            : end - lineEnd - 1));
    written.push_back(p);
  }

  Engine& e = Session()->engine();
  if (e.LoadScene("Fuzz"))
    for (int i = 0; i < 2; ++i) Session()->Frame(1.0f / 60.0f);
  // Nothing carries over to the next input: persistent objects go too.
  e.Clear();
  for (const auto& p : written) fs::remove(p);
  return 0;
}
