#pragma once
// Sessions of the shipped game for tests: the real assets and scenes, with a
// new store in a temporary folder of the test's own.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/session/GameSession.h"

namespace yw::test {

// A temporary folder named after `tag` and this process, removed with all it
// holds when it goes: declare it before the session that writes there.
class TestFolder {
 public:
  explicit TestFolder(const std::string& tag)
      : path_(std::filesystem::temp_directory_path() /
              ("yw_" + tag + "_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Options for `scene` of the shipped assets, with a new store in `folder`.
inline SessionOptions ShippedGame(const std::string& scene, const TestFolder& folder) {
  SessionOptions o;
  o.assetsDir = std::string(YW_TEST_DATA) + "/../assets";
  o.scene = scene;
  o.storePath = (folder.path() / "store.db").string();
  o.newStore = true;
  return o;
}

}  // namespace yw::test
