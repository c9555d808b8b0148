// Store files: the input's bytes are written as the store file (and, after a
// line "--wal--", as its -wal file), then the store is opened, read, written,
// committed, closed and opened again. A value committed to a store that said
// it saves must read back: anything else is lost progress and aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/FuzzCommon.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace fs = std::filesystem;
using namespace yw;

[[noreturn]] void Lost(const char* what) {
  std::fprintf(stderr, "store_fuzz: committed progress lost: %s\n", what);
  for (const auto& line : Log::History()) std::fprintf(stderr, "  log: %s\n", line.c_str());
  std::abort();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetEcho(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  Log::ClearHistory();
  const fs::path dir = fuzz::TempDir() / "store";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  const std::string path = (dir / "store.db").string();
  const size_t cut = in.find("--wal--\n");
  fuzz::WriteFile(path, in.substr(0, cut));
  if (cut != std::string_view::npos) fuzz::WriteFile(path + "-wal", in.substr(cut + 8));

  // A text made of the input's last bytes, valid UTF-8 or not.
  const std::string text(in.substr(size > 16 ? size - 16 : 0));
  bool saves = false;
  {
    SettingsStore s;
    saves = s.Open(path);
    int64_t sum = 0;
    for (const auto& [key, value] : s.Entries()) {
      sum += static_cast<int64_t>(key.size());
      if (const auto* i = std::get_if<int32_t>(&value)) sum += *i;
      if (const auto* f = std::get_if<float>(&value)) sum += static_cast<int64_t>(*f != 0);
      if (const auto* t = std::get_if<std::string>(&value)) sum += static_cast<int64_t>(t->size());
    }
    s.SetInt("Money", static_cast<int32_t>(sum & 0x7fffffff));
    s.SetFloat("posX", 1.5f);
    s.SetString("Name", text);
    s.Commit();
    if (size % 7 == 0) {
      s.DeleteAll();
      s.SetInt("Money", 7);
      s.SetFloat("posX", 1.5f);
      s.Commit();
    }
    s.Close();
    if (saves) {
      SettingsStore again;
      if (!again.Open(path)) Lost("a store it just wrote does not open");
      if (again.GetFloat("posX") != 1.5f) Lost("posX");
      if (size % 7 == 0 && again.GetInt("Money") != 7) Lost("Money after DeleteAll");
      if (size % 7 != 0 && again.GetString("Name") != text) Lost("Name");
    }
  }
  return 0;
}
