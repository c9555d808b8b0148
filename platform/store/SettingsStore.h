#pragma once
// The stored-settings store: integers, floats and strings under text keys.
// Reads come from memory. Writes land in memory at once and are committed to
// an SQLite file (WAL): the session hands each frame's changes to the store's
// writer thread at the frame's end (CommitInBackground), one transaction per
// frame and nothing at all when nothing changed, so a frame never waits for
// the disk. Commit() writes and waits; Close() writes whatever is still in
// hand before it returns. A crash loses at most what the writer had not
// written yet (the last frame or so), never a written frame, and never
// leaves a half-written one.
// A file that is not a readable store is renamed aside (never deleted) and the
// store starts from defaults, with a log line saying so. A file that cannot be
// written (or whose folder cannot be), or that another copy of the game has
// open, is read and never written nor moved: the run plays without saving.
// Another program's lock is waited for briefly; past that the run plays from
// defaults without saving. Every opening logs one line naming the file.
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
  // when nothing will be saved to it (the store then stays memory-only, with
  // whatever could be read).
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

  // Writes what changed since the last commit in one transaction and
  // returns once it is in the file (or the write failed; the changes then
  // stay pending and are tried again at the next commit).
  void Commit();
  // Hands what changed to the writer thread and returns at once; a commit
  // that failed is tried again. Log lines of earlier writes are written here.
  void CommitInBackground();
  // Changes not known to be in the file yet (in memory or in the writer's hands).
  bool hasPendingChanges() const;

  // Every key and value, sorted by key (for reports).
  std::vector<std::pair<std::string, StoreValue>> Entries() const;

  // $XDG_DATA_HOME/yardwork/store.db, or ~/.local/share/yardwork/store.db
  // (store.db in the working folder, with a log line, when neither is set).
  static std::string DefaultPath();

  // Deletes a store file and its -wal and -shm files, to start over. Refuses
  // (false, with the reason) a path that is empty or not a regular file, and
  // a store another copy of the game has open.
  static bool RemoveFiles(const std::string& path, std::string& error);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace yw
