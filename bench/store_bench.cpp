// Store reads against a plain map in the same run, and the cost of the
// end-of-frame commit with and without changes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace {

std::vector<std::string> KeySet() {
  std::vector<std::string> keys = {"Money", "Level", "LastScore", "Score", "tut",    "Shad",
                                   "Mus",   "Soun",  "Lop",       "Lei",   "YesSave"};
  // The 11 named keys plus 14 "bl" keys (bl0 to bl13) and 25 "Gird" keys (Gird0 to Gird24) make
  // the 50.
  for (int i = 0; i < 14; ++i) keys.push_back("bl" + std::to_string(i));
  for (int i = 0; i < 25; ++i) keys.push_back("Gird" + std::to_string(i));
  return keys;  // 50 keys
}

// A fresh store file under its own folder in /tmp, removed at the end.
struct TempStore {
  std::filesystem::path dir;
  yw::SettingsStore store;
  TempStore() {
    // A writable array, because mkdtemp replaces the six X characters in place with the unique
    // suffix.
    char tmpl[] = "/tmp/yw_store_bench_XXXXXX";
    dir = mkdtemp(tmpl);
    yw::Log::SetEcho(false);
    store.Open((dir / "store.db").string());
  }
  ~TempStore() {
    // Closed before its folder is deleted, so the store is not still open on files being removed.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    store.Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_StoreGetInt(benchmark::State& state) {
  TempStore t;
  int v = 0;
  for (const auto& k : KeySet()) t.store.SetInt(k, ++v);
  // Commits the 50 setup writes before timing starts, so the loop holds only reads.
  t.store.Commit();
  for (auto _ : state) {
    int32_t money = t.store.GetInt("Money");
    benchmark::DoNotOptimize(money);
  }
}
BENCHMARK(BM_StoreGetInt);

void BM_UnorderedMapGetInt(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  int v = 0;
  for (const auto& k : KeySet()) map[k] = ++v;
  // Built once outside the loop, so constructing the string is not timed with the lookup.
  const std::string key = "Money";
  for (auto _ : state) {
    auto it = map.find(key);
    int money = it == map.end() ? 0 : it->second;
    benchmark::DoNotOptimize(money);
  }
}
BENCHMARK(BM_UnorderedMapGetInt);

void BM_CommitThreeChangedKeys(benchmark::State& state) {
  TempStore t;
  int v = 0;
  for (const auto& k : KeySet()) t.store.SetInt(k, ++v);
  t.store.Commit();
  int frame = 0;
  for (auto _ : state) {
    // A rising value makes each pass differ from the one before: pass 2 writes 2 over the 1 that
    // pass 1 left in all three keys.
    ++frame;
    t.store.SetInt("Money", frame);
    t.store.SetInt("Score", frame);
    t.store.SetInt("Level", frame);
    t.store.Commit();
  }
}
BENCHMARK(BM_CommitThreeChangedKeys);

void BM_CommitNothingChanged(benchmark::State& state) {
  TempStore t;
  for (const auto& k : KeySet()) t.store.SetInt(k, 1);
  // Takes the setup's writes out of the timing; no Set call follows, so the timed commits have no
  // new values.
  t.store.Commit();
  for (auto _ : state) {
    t.store.Commit();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CommitNothingChanged);

}  // namespace
