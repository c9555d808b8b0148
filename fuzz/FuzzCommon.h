#pragma once
// Shared by the fuzz targets: a private temporary folder per process.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace yw::fuzz {

// yw_fuzz_PID in memory where it can be (/dev/shm: the store syncs its file on
// every close), else in /tmp. libFuzzer ends without running exit handlers, so
// the folders of fuzzers no longer running are removed here instead.
inline const std::filesystem::path& TempDir() {
  static const std::filesystem::path dir = [] {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    for (const auto& e : fs::directory_iterator(base, ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("yw_fuzz_", 0) != 0) continue;
      const long pid = std::strtol(name.c_str() + 8, nullptr, 10);
      if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        fs::remove_all(e.path(), ec);
    }
    const fs::path made = base / ("yw_fuzz_" + std::to_string(getpid()));
    fs::remove_all(made, ec);
    fs::create_directories(made);
    return made;
  }();
  return dir;
}

inline void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An assets folder in the temporary folder: copies of the game's scenes and
// templates (copies, so editing the repository meanwhile cannot change a
// run) and no sounds (decoding every sound at each start would be most of the
// time spent, on files that are not the fuzzer's input). Returns it.
inline std::filesystem::path GameAssetsWithoutSounds(const std::filesystem::path& real) {
  namespace fs = std::filesystem;
  const fs::path dir = TempDir() / "assets";
  fs::create_directories(dir / "sounds");
  for (const char* sub : {"scenes", "templates"})
    fs::copy(real / sub, dir / sub, fs::copy_options::recursive);
  return dir;
}

}  // namespace yw::fuzz
