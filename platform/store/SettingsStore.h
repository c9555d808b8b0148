#pragma once
// The stored-settings store: integers, floats and strings under text keys.
// Reads come from memory. Writes land in memory at once and are committed to
// an SQLite file (WAL) by Commit(), which the engine calls at the end of every
// frame: one transaction per frame, and nothing at all when nothing changed.
// A file that is not a readable store is renamed aside (never deleted) and the
// store starts from defaults, with a log line saying so.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace yw {

using StoreValue = std::variant<int32_t, float, std::string>;

class SettingsStore {
 public:
  SettingsStore();  // memory only until Open
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens or creates the file and loads every key into memory. Returns false
  // only when no file can be used at all (the store then stays memory-only).
  bool Open(const std::string& path);
  // Commits what is pending, then closes the file.
  void Close();
  bool isOpen() const;
  const std::string& path() const;

  // Absent keys (or keys holding another type) read 0, 0.0 or the default.
  int32_t GetInt(std::string_view key, int32_t def = 0) const;
  float GetFloat(std::string_view key, float def = 0.0f) const;
  std::string GetString(std::string_view key, const std::string& def = "") const;
  bool HasKey(std::string_view key) const;

  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, const std::string& value);
  void DeleteAll();

  // Writes what changed since the last commit in one transaction.
  void Commit();
  bool hasPendingChanges() const;

  // Every key and value, sorted by key (for reports).
  std::vector<std::pair<std::string, StoreValue>> Entries() const;

  // $XDG_DATA_HOME/yardwork/store.db, or ~/.local/share/yardwork/store.db.
  static std::string DefaultPath();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace yw
