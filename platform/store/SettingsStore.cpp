#include "platform/store/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"

namespace yw {

namespace fs = std::filesystem;

namespace {

// Lets the map be searched with a string_view (or a string literal) without
// building a std::string: reads happen several times per frame. Deliberately
// not noexcept: libstdc++ then keeps each key's hash in its node, so a lookup
// compares hashes instead of rehashing every key it passes in a bucket.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Value kinds as stored in the `kind` column.
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

struct Entry {
  StoreValue value;
  bool dirty = false;  // changed in memory since the last commit
};

using Map = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

// What one commit writes: every row first when `clear`, then the values in
// order (a key written twice keeps the later value).
struct Batch {
  bool clear = false;
  std::vector<std::pair<std::string, StoreValue>> writes;
  bool empty() const { return !clear && writes.empty(); }
  // Lays a later batch over this one.
  void Add(Batch&& later) {
    if (later.clear) {
      *this = std::move(later);
      return;
    }
    if (writes.empty()) {
      writes = std::move(later.writes);
      return;
    }
    for (auto& w : later.writes) writes.push_back(std::move(w));
  }
};

std::string SqliteMessage(sqlite3* db, int rc) {
  return db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(rc));
}

// Runs one statement that takes no parameters and returns no rows we need.
bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// How long opening waits for another program's lock on the file before giving up.
constexpr int kBusyWaitMs = 1000;

bool IsBusy(int rc) {
  return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// A file: URI for sqlite3_open_v2 (read-only opening needs its parameters).
std::string FileUri(const std::string& path, const char* params) {
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
      static const char* kHex = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?" + params;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

struct SettingsStore::Impl {
  Map values;
  // Entries whose `dirty` flag is set. Map nodes stay put on rehash, so the
  // pointers remain valid until the entry is erased (only DeleteAll erases).
  std::vector<Map::value_type*> dirty;
  bool clearPending = false;  // a DeleteAll not yet committed

  std::string path;
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* clearAll = nullptr;
  bool commitFailing = false;  // log a failing commit once, not every frame
  bool replacing = false;      // a damaged file has just been replaced

  // The writer: while the file is open, a thread of the store's own owns the
  // connection and writes the batches the game hands it, so a frame never
  // waits for the disk (nor for a checkpoint's sync). The game's memory
  // stays the truth: a batch that fails is kept and tried again, merged
  // under what came after it, until it is written or the store is closed.
  std::thread writer;
  static thread_local bool onWriter;  // this thread is a store's writer
  std::mutex mutex;                   // guards what follows, up to `logs`
  std::condition_variable wake;       // work for the writer
  std::condition_variable idle;       // the writer finished a batch
  Batch queued;                       // handed over, not taken yet
  Batch carry;                        // failed: written again with the next try
  bool retry = false;                 // try `carry` again
  bool busy = false;                  // a batch is being written
  bool stop = false;
  bool wantAll = false;  // the file was replaced: everything in memory is to be written
  std::vector<std::pair<bool, std::string>> logs;  // (error, line) for the game thread
  std::atomic<bool> writable{false};               // the connection is usable

  // Log lines made on the writer wait for the game thread (the log is not
  // thread-safe); elsewhere they are written at once.
  void Note(bool error, std::string line) {
    if (onWriter) {
      std::lock_guard lock(mutex);
      logs.emplace_back(error, std::move(line));
    } else if (error) {
      Log::Error(line);
    } else {
      Log::Write(line);
    }
  }
  void FlushLogs() {
    std::vector<std::pair<bool, std::string>> out;
    {
      std::lock_guard lock(mutex);
      out.swap(logs);
    }
    for (auto& [error, line] : out) error ? Log::Error(line) : Log::Write(line);
  }
  // What changed in memory since the last hand-over, as a batch.
  Batch TakeChanges() {
    Batch b;
    b.clear = clearPending;
    b.writes.reserve(dirty.size());
    for (Map::value_type* e : dirty) {
      b.writes.emplace_back(e->first, e->second.value);
      e->second.dirty = false;
    }
    dirty.clear();
    clearPending = false;
    return b;
  }
  enum class Wrote { Ok, Failed, Damaged };
  // One transaction; `damage` says what failed when the file turned out damaged.
  Wrote Write(const Batch& b, std::string& damage);
  void WriterLoop();
  void StartWriter();
  void StopWriter();
  // Hands what changed to the writer (and asks a failed batch to be tried again).
  void Post();
  // Waits until the writer has nothing left in hand.
  void WaitIdle();
  // Held open, with an exclusive flock(), while this store writes the file: a
  // second copy of the game sees it taken and plays without saving instead of
  // writing the same progress from two places. The descriptor outlives the
  // SQLite connection (closing another descriptor of the file would drop
  // SQLite's own locks).
  int lockFd = -1;

  void Set(std::string_view key, StoreValue v) {
    auto it = values.find(key);
    if (it == values.end()) {
      it = values.emplace(std::string(key), Entry{std::move(v), false}).first;
    } else if (it->second.value == v) {
      return;  // same type and value: nothing to write
    } else {
      it->second.value = std::move(v);
    }
    if (!it->second.dirty) {
      it->second.dirty = true;
      dirty.push_back(&*it);
    }
  }

  void FinalizeAll() {
    for (sqlite3_stmt** s : {&begin, &commit, &rollback, &upsert, &clearAll}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
  }

  void CloseDb() {
    FinalizeAll();
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  enum class Opened { Ok, Broken, Busy };
  // Opens an existing file, checks it is one of our stores and loads its rows
  // into `loaded`. On failure `why` says what was wrong and the file is closed.
  // Busy: another program holds a lock on it past the wait (not a broken file).
  // Read-only opening leaves the connection closed once the rows are loaded.
  Opened OpenExisting(Map& loaded, std::string& why, bool readOnly);
  Opened ReadRows(Map& loaded, std::string& why);
  // Takes the lock; false (errno set) when it cannot, EWOULDBLOCK when another
  // copy of the game holds it after a short wait.
  bool Lock(bool create);
  void Unlock() {
    if (lockFd >= 0) close(lockFd);
    lockFd = -1;
  }
  // Sets the connection up for use: WAL, statements, the table.
  bool Prepare(std::string& why);
  // A file found damaged while saving (it passed the check at opening): it
  // is moved aside and a fresh one made, to which everything in memory goes
  // (the caller sees to that). False: the store is memory-only from now on.
  bool ReplaceDamaged(const std::string& what);
  // Marks every value to be written again.
  void MarkAllDirty() {
    dirty.clear();
    for (auto& e : values) {
      e.second.dirty = true;
      dirty.push_back(&e);
    }
    clearPending = false;  // the fresh file holds nothing to clear
  }
  bool MoveAside(std::string& kept, std::string& why);
};

SettingsStore::Impl::Opened SettingsStore::Impl::OpenExisting(Map& loaded, std::string& why,
                                                              bool readOnly) {
  // Read-only: a WAL file in a folder that cannot be written opens only when
  // its -shm exists; otherwise it is read as immutable (its last checkpoint).
  const std::string uris[] = {FileUri(path, "mode=ro"), FileUri(path, "immutable=1")};
  for (int attempt = 0; attempt < (readOnly ? 2 : 1); ++attempt) {
    const int rc = readOnly ? sqlite3_open_v2(uris[attempt].c_str(), &db,
                                              SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                            : sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
      why = SqliteMessage(db, rc);
      CloseDb();
      return IsBusy(rc) ? Opened::Busy : Opened::Broken;
    }
    sqlite3_extended_result_codes(db, 1);
    // Another program's lock (a checkpoint, a writer in rollback mode) is
    // waited for a moment; past that the file is busy, not broken.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // Until the file is known to be ours, closing it must not checkpoint: that
    // would rewrite (or remove) a -wal file that is to be kept aside untouched.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Map rows;
    const Opened r = ReadRows(rows, why);
    const int code = db ? sqlite3_extended_errcode(db) : 0;
    if (r == Opened::Ok) {
      loaded = std::move(rows);
      if (readOnly) CloseDb();
      return r;
    }
    CloseDb();
    const bool cannotOpenWal = (code & 0xFF) == SQLITE_CANTOPEN ||
                               (code & 0xFF) == SQLITE_READONLY || code == SQLITE_IOERR_SHMOPEN;
    if (r == Opened::Busy || !readOnly || !cannotOpenWal) return r;
  }
  return Opened::Broken;
}

SettingsStore::Impl::Opened SettingsStore::Impl::ReadRows(Map& loaded, std::string& why) {
  sqlite3_stmt* st = nullptr;
  auto fail = [&](int rc, std::string msg) {
    why = std::move(msg);
    return IsBusy(rc) ? Opened::Busy : Opened::Broken;
  };
  // The whole-file check reads every page; a store is small, so it is cheap.
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc != SQLITE_OK) return fail(rc, SqliteMessage(db, rc));
  std::string check;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    if (!check.empty()) check += "; ";
    check += t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return fail(rc, SqliteMessage(db, rc));
  if (check != "ok") return fail(rc, "integrity check failed: " + check.substr(0, 200));

  // Either an empty database (a new file) or one with our table as we write it.
  rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings')", -1, &st,
                          nullptr);
  if (rc != SQLITE_OK) return fail(rc, SqliteMessage(db, rc));
  std::vector<std::pair<std::string, int>> cols;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    cols.emplace_back(t ? reinterpret_cast<const char*>(t) : "", sqlite3_column_int(st, 1));
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return fail(rc, SqliteMessage(db, rc));

  if (cols.empty()) {
    rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
    if (rc != SQLITE_OK) return fail(rc, SqliteMessage(db, rc));
    rc = sqlite3_step(st);
    int objects = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    if (objects < 0) return fail(rc, SqliteMessage(db, rc));
    if (objects > 0) return fail(0, "an SQLite database without a settings table");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Opened::Ok;  // empty: the table is created by Prepare
  }
  const std::vector<std::pair<std::string, int>> expected = {
      {"key", 1}, {"kind", 0}, {"ival", 0}, {"fval", 0}, {"sval", 0}};
  if (cols != expected) return fail(0, "the settings table has other columns than expected");

  rc = sqlite3_prepare_v2(db, "SELECT key, kind, ival, fval, sval FROM settings", -1, &st, nullptr);
  if (rc != SQLITE_OK) return fail(rc, SqliteMessage(db, rc));
  // Rows this version cannot read (an unknown kind, a value of another type
  // or out of range) are skipped and stay in the file as they are.
  int skipped = 0, notUtf8 = 0;
  std::string firstNotUtf8;
  auto text = [&](int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, col))
             : std::string();
  };
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) == SQLITE_NULL || sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
      ++skipped;
      continue;
    }
    std::string key = text(0);
    StoreValue v;
    const sqlite3_int64 kind = sqlite3_column_int64(st, 1);
    const int type = kind >= kInt && kind <= kString ? sqlite3_column_type(st, 2 + kind) : 0;
    switch (kind) {
      case kInt: {
        const sqlite3_int64 i = sqlite3_column_int64(st, 2);
        if (type != SQLITE_INTEGER || i < INT32_MIN || i > INT32_MAX) {
          ++skipped;
          continue;
        }
        v = static_cast<int32_t>(i);
        break;
      }
      case kFloat: {
        const double f = sqlite3_column_double(st, 3);
        if ((type != SQLITE_FLOAT && type != SQLITE_INTEGER) || !std::isfinite(f) ||
            std::fabs(f) > FLT_MAX) {
          ++skipped;
          continue;
        }
        v = static_cast<float>(f);
        break;
      }
      case kString:
        if (type == SQLITE_BLOB) {
          ++skipped;
          continue;
        }
        v = text(4);
        break;
      default:
        ++skipped;
        continue;
    }
    const std::string* s = std::get_if<std::string>(&v);
    if (!IsValidUtf8(key) || (s && !IsValidUtf8(*s))) {
      if (notUtf8++ == 0) firstNotUtf8 = EscapeInvalidUtf8(key);
    }
    loaded.insert_or_assign(std::move(key), Entry{std::move(v), false});
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return fail(rc, SqliteMessage(db, rc));
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (skipped > 0)
    Log::Error("Settings store " + path + ": ignored " + std::to_string(skipped) +
               " row(s) of unknown kind or a value of the wrong type; they stay in the file");
  if (notUtf8 > 0)
    Log::Error("Settings store " + path + ": " + std::to_string(notUtf8) +
               " key(s) hold text that is not UTF-8 (the first: \"" + firstNotUtf8 +
               "\"); kept as they are");
  return Opened::Ok;
}

bool SettingsStore::Impl::Lock(bool create) {
  Unlock();
  // O_NONBLOCK: should the path turn into a FIFO meanwhile, opening must not wait.
  lockFd =
      open(path.c_str(), (create ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NONBLOCK, 0644);
  if (lockFd < 0) return false;
  struct stat st {};
  if (fstat(lockFd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Unlock();
    errno = EINVAL;
    return false;
  }
  for (int waited = 0;; waited += 50) {
    if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK || waited >= kBusyWaitMs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const int err = errno;
  if (err != EWOULDBLOCK) return true;  // no locks here (some network folders): go on without
  Unlock();
  errno = err;
  return false;
}

bool SettingsStore::Impl::Prepare(std::string& why) {
  // WAL with synchronous=NORMAL: a transaction is committed once its frames
  // are in the WAL file. The kernel keeps those writes when the process is
  // killed, and a transaction cut off half-way lacks its commit frame and is
  // ignored on the next open, so a crash of the game never loses a committed
  // frame nor leaves a half-written one. Only a power cut or OS crash can drop
  // the last few frames (never corrupt the file); that is worth not paying an
  // fsync on every frame that changes a key.
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(st);
  std::string mode = rc == SQLITE_ROW && sqlite3_column_text(st, 0)
                         ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                         : "";
  sqlite3_finalize(st);
  if (mode != "wal") {
    why = "cannot switch to WAL mode: " + (mode.empty() ? SqliteMessage(db, rc) : mode);
    return false;
  }
  sqlite3_busy_timeout(db, 50);
  if (!Exec(db, "PRAGMA synchronous=NORMAL") ||
      !Exec(db,
            "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, "
            "ival INTEGER, fval REAL, sval TEXT)")) {
    why = sqlite3_errmsg(db);
    return false;
  }
  struct {
    sqlite3_stmt** st;
    const char* sql;
  } stmts[] = {
      {&begin, "BEGIN IMMEDIATE"},
      {&commit, "COMMIT"},
      {&rollback, "ROLLBACK"},
      {&upsert,
       "INSERT OR REPLACE INTO settings(key, kind, ival, fval, sval) "
       "VALUES(?1, ?2, ?3, ?4, ?5)"},
      {&clearAll, "DELETE FROM settings"},
  };
  for (auto& s : stmts) {
    rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr);
    if (rc != SQLITE_OK) {
      why = sqlite3_errmsg(db);
      return false;
    }
  }
  return true;
}

bool SettingsStore::Impl::MoveAside(std::string& kept, std::string& why) {
  std::error_code ec;
  std::string base = path + ".broken-" + Timestamp();
  kept = base;
  for (int n = 2; fs::exists(kept, ec) || fs::exists(kept + "-wal", ec); ++n)
    kept = base + "-" + std::to_string(n);
  fs::rename(path, kept, ec);
  if (ec) {
    why = ec.message();
    return false;
  }
  // The WAL and shared-memory files belong with the file they were written
  // for; named after it, the kept copy still opens with its last commits.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string side = path + suffix;
    if (fs::exists(side, ec)) {
      fs::rename(side, kept + suffix, ec);
      if (ec) {
        why = "cannot move " + side + " aside: " + ec.message();
        return false;
      }
    }
  }
  return true;
}

bool SettingsStore::Impl::ReplaceDamaged(const std::string& what) {
  CloseDb();
  Unlock();
  const std::string name = "Settings store " + path;
  std::string kept, why;
  if (!MoveAside(kept, why)) {
    Note(true, name + " turned out damaged while saving (" + what +
                   ") and cannot be moved aside (" + why + "); settings are kept in memory only");
    return false;
  }
  int rc = SQLITE_OK;
  if (!Lock(true) ||
      (rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)) != SQLITE_OK ||
      !Prepare(why)) {
    Note(true, name + " turned out damaged while saving (" + what + "); kept it as " + kept +
                   " but cannot make a fresh file (" +
                   (rc != SQLITE_OK ? SqliteMessage(db, rc) : why) +
                   "); settings are kept in memory only");
    CloseDb();
    Unlock();
    return false;
  }
  sqlite3_extended_result_codes(db, 1);
  Note(true, name + " turned out damaged while saving (" + what + "); kept it as " + kept +
                 " and saves what the game holds to a fresh file");
  return true;
}

SettingsStore::SettingsStore() : impl_(new Impl) {}

SettingsStore::~SettingsStore() {
  Close();
  delete impl_;
}

bool SettingsStore::Open(const std::string& path) {
  Close();
  Impl& d = *impl_;
  d.path = path;
  d.commitFailing = false;

  // What was written while memory-only is laid over what the file holds and
  // committed with the next frame; values left from an earlier file go.
  Map loaded;
  for (auto it = d.values.begin(); it != d.values.end();) {
    if (it->second.dirty)
      ++it;
    else
      it = d.values.erase(it);
  }
  auto useLoaded = [&] {
    if (!d.clearPending)
      for (auto& [key, e] : loaded) d.values.try_emplace(key, std::move(e));
  };
  const std::string name = "Settings store " + path;
  auto memoryOnly = [&](const std::string& why) {
    Log::Error(name + ": " + why);
    d.CloseDb();
    d.Unlock();
    return false;
  };

  std::error_code ec;
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  if (ec)
    return memoryOnly("cannot create its folder (" + ec.message() +
                      "); settings are kept in memory only");

  auto status = fs::status(p, ec);
  bool exists = fs::exists(status);
  if (exists && !fs::is_regular_file(status))
    return memoryOnly("the path is not a regular file; settings are kept in memory only");

  // A file or folder that cannot be written: the progress it holds is loaded
  // and played with, and nothing is saved (nor moved aside).
  const std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
  const bool folderWritable = access(folder.c_str(), W_OK) == 0;
  const bool fileWritable = !exists || access(path.c_str(), W_OK) == 0;
  if (!exists && !folderWritable)
    return memoryOnly("cannot create the file (" + std::string(std::strerror(errno)) +
                      "); settings are kept in memory only");
  if (exists && access(path.c_str(), R_OK) != 0)
    return memoryOnly("cannot be read (" + std::string(std::strerror(errno)) +
                      "); settings are kept in memory only and the file is left as it is");

  std::string why;
  if (!fileWritable || !folderWritable) {
    const char* what = !fileWritable ? "the file" : "its folder";
    const Impl::Opened r = d.OpenExisting(loaded, why, true);
    if (r != Impl::Opened::Ok)
      return memoryOnly("is not readable (" + why + ") and " + what +
                        " cannot be written; settings are kept in memory only");
    useLoaded();
    return memoryOnly(std::string("read-only (") + what +
                      " cannot be written): " + std::to_string(loaded.size()) +
                      " key(s) loaded; progress will not be saved in this run");
  }

  if (!d.Lock(true)) {
    if (errno != EWOULDBLOCK)
      return memoryOnly("cannot be opened (" + std::string(std::strerror(errno)) +
                        "); settings are kept in memory only");
    // Another copy of the game plays on this store: read what it has saved
    // and leave the file to it.
    if (d.OpenExisting(loaded, why, true) == Impl::Opened::Ok) useLoaded();
    return memoryOnly("in use by another copy of the game; this run plays without saving");
  }

  if (exists) {
    const Impl::Opened r = d.OpenExisting(loaded, why, false);
    if (r == Impl::Opened::Busy)
      return memoryOnly("is locked by another program (" + why + ") after waiting " +
                        std::to_string(kBusyWaitMs) +
                        " ms; this run plays from defaults without saving and the file is left "
                        "as it is");
    if (r == Impl::Opened::Broken) {
      d.Unlock();
      std::string kept, moveWhy;
      if (!d.MoveAside(kept, moveWhy))
        return memoryOnly("is not readable (" + why + ") and cannot be moved aside (" + moveWhy +
                          "); settings are kept in memory only");
      Log::Error(name + " is not readable (" + why + "); kept it as " + kept +
                 " and started from defaults");
      loaded.clear();
      if (!d.Lock(true))
        return memoryOnly("cannot be created (" + std::string(std::strerror(errno)) +
                          "); settings are kept in memory only");
    }
  }

  if (!d.db) {
    int rc =
        sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
      return memoryOnly("cannot create the file (" + SqliteMessage(d.db, rc) +
                        "); settings are kept in memory only");
    sqlite3_extended_result_codes(d.db, 1);
  }
  useLoaded();
  if (!d.Prepare(why))
    return memoryOnly("cannot use the file (" + why + "); settings are kept in memory only");
  // A file SQLite reads but will not write (a format version it does not
  // know, a damaged header) would lose every change of the run.
  if (sqlite3_db_readonly(d.db, "main") == 1) {
    Log::Write(name + ": " + std::to_string(loaded.size()) + " key(s) loaded");
    if (!d.ReplaceDamaged("it can be read but not written")) return false;
    d.MarkAllDirty();
    d.StartWriter();
    Commit();
    return true;
  }
  Log::Write(name + ": " + std::to_string(loaded.size()) + " key(s) loaded");
  d.StartWriter();
  return true;
}

void SettingsStore::Close() {
  Impl& d = *impl_;
  if (d.writer.joinable()) {
    Commit();
    d.StopWriter();
    d.FlushLogs();
    if (hasPendingChanges())
      Log::Error("Settings store " + d.path + ": closed with changes that were not saved");
  }
  d.CloseDb();
  d.writable = false;
  {
    std::lock_guard lock(d.mutex);
    d.carry = {};
    d.queued = {};
    d.wantAll = d.retry = false;
  }
  d.Unlock();
}

bool SettingsStore::isOpen() const {
  return impl_->writable;
}
const std::string& SettingsStore::path() const {
  return impl_->path;
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t def) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  const int32_t* v = std::get_if<int32_t>(&it->second.value);
  return v ? *v : def;
}

float SettingsStore::GetFloat(std::string_view key, float def) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  const float* v = std::get_if<float>(&it->second.value);
  return v ? *v : def;
}

std::string SettingsStore::GetString(std::string_view key, const std::string& def) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second.value);
  return v ? *v : def;
}

bool SettingsStore::HasKey(std::string_view key) const {
  return impl_->values.find(key) != impl_->values.end();
}

void SettingsStore::SetInt(std::string_view key, int32_t value) {
  impl_->Set(key, value);
}
void SettingsStore::SetFloat(std::string_view key, float value) {
  impl_->Set(key, value);
}
void SettingsStore::SetString(std::string_view key, const std::string& value) {
  impl_->Set(key, value);
}

void SettingsStore::DeleteAll() {
  // Writes made earlier in this frame go with the rest; the rows are deleted
  // first at the next commit, before whatever is written after this.
  impl_->dirty.clear();
  impl_->values.clear();
  impl_->clearPending = true;
}

thread_local bool SettingsStore::Impl::onWriter = false;

SettingsStore::Impl::Wrote SettingsStore::Impl::Write(const Batch& b, std::string& damage) {
  auto fail = [&](const char* what) {
    const int code = sqlite3_extended_errcode(db) & 0xFF;
    const std::string message = sqlite3_errmsg(db);
    sqlite3_reset(begin);
    if (!sqlite3_get_autocommit(db)) {
      sqlite3_step(rollback);
      sqlite3_reset(rollback);
    }
    // Once: a fresh file that fails too is an ordinary failure.
    if ((code == SQLITE_CORRUPT || code == SQLITE_NOTADB) && !replacing) {
      damage = std::string(what) + " failed: " + message;
      return Wrote::Damaged;
    }
    if (!commitFailing)
      Note(true, "Settings store " + path + ": " + what + " failed (" + message +
                     "); the changes are kept in memory and tried again");
    commitFailing = true;
    return Wrote::Failed;
  };

  if (sqlite3_step(begin) != SQLITE_DONE) return fail("starting a transaction");
  sqlite3_reset(begin);
  if (b.clear) {
    int rc = sqlite3_step(clearAll);
    sqlite3_reset(clearAll);
    if (rc != SQLITE_DONE) return fail("clearing all keys");
  }
  for (const auto& [key, v] : b.writes) {
    sqlite3_stmt* st = upsert;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
    sqlite3_bind_null(st, 3);
    sqlite3_bind_null(st, 4);
    sqlite3_bind_null(st, 5);
    if (auto* i = std::get_if<int32_t>(&v)) {
      sqlite3_bind_int(st, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
      sqlite3_bind_double(st, 4, *f);
    } else {
      const std::string& str = std::get<std::string>(v);
      sqlite3_bind_text(st, 5, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return fail("writing a key");
  }
  if (sqlite3_step(commit) != SQLITE_DONE) {
    sqlite3_reset(commit);
    return fail("committing");
  }
  sqlite3_reset(commit);
  if (commitFailing) Note(false, "Settings store " + path + ": saving works again");
  commitFailing = false;
  return Wrote::Ok;
}

void SettingsStore::Impl::WriterLoop() {
  onWriter = true;
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [&] { return stop || !queued.empty() || retry; });
    if (queued.empty() && !retry) break;  // stopping, nothing left
    Batch b = std::move(carry);
    carry = {};
    b.Add(std::move(queued));
    queued = {};
    retry = false;
    busy = true;
    lock.unlock();
    std::string damage;
    const Wrote r = b.empty() ? Wrote::Ok : Write(b, damage);
    bool replaced = false, lost = false;
    if (r == Wrote::Damaged) {
      replaced = ReplaceDamaged(damage);
      lost = !replaced;
    }
    if (r != Wrote::Damaged) replacing = false;
    lock.lock();
    busy = false;
    if (r == Wrote::Failed) {
      // Older than anything queued meanwhile: it goes under it.
      b.Add(std::move(carry));
      carry = std::move(b);
    } else if (replaced) {
      replacing = true;
      wantAll = true;  // the game thread hands over everything it holds
      carry = {};
    } else if (lost) {
      // Memory-only from now on: what was not written stays pending.
      writable = false;
      b.Add(std::move(queued));
      queued = {};
      carry = std::move(b);
      idle.notify_all();
      break;
    }
    idle.notify_all();
  }
}

void SettingsStore::Impl::StartWriter() {
  stop = busy = retry = wantAll = false;
  writable = true;
  writer = std::thread([this] { WriterLoop(); });
}

void SettingsStore::Impl::StopWriter() {
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  wake.notify_all();
  if (writer.joinable()) writer.join();
}

void SettingsStore::Impl::Post() {
  if (!writable) return;
  bool everything;
  {
    std::lock_guard lock(mutex);
    everything = wantAll;
    wantAll = false;
  }
  if (everything) MarkAllDirty();
  if (!clearPending && dirty.empty()) {
    std::lock_guard lock(mutex);
    if (carry.empty() || busy) return;
    retry = true;
  } else {
    Batch b = TakeChanges();
    if (everything) b.clear = true;  // nothing older may survive on the fresh file
    std::lock_guard lock(mutex);
    queued.Add(std::move(b));
  }
  wake.notify_one();
}

void SettingsStore::Impl::WaitIdle() {
  std::unique_lock lock(mutex);
  idle.wait(lock, [&] { return !busy && queued.empty() && !retry; });
}

void SettingsStore::Commit() {
  Impl& d = *impl_;
  if (!d.writer.joinable()) return;
  d.Post();
  d.WaitIdle();
  bool again;
  {
    std::lock_guard lock(d.mutex);
    again = d.wantAll;
  }
  if (again) {  // the file was replaced: everything goes to the fresh one now
    d.Post();
    d.WaitIdle();
  }
  d.FlushLogs();
}

void SettingsStore::CommitInBackground() {
  Impl& d = *impl_;
  if (!d.writer.joinable()) return;
  d.FlushLogs();
  d.Post();
}

bool SettingsStore::hasPendingChanges() const {
  Impl& d = *impl_;
  if (d.clearPending || !d.dirty.empty()) return true;
  std::lock_guard lock(d.mutex);
  return d.busy || d.retry || d.wantAll || !d.queued.empty() || !d.carry.empty();
}

std::vector<std::pair<std::string, StoreValue>> SettingsStore::Entries() const {
  std::vector<std::pair<std::string, StoreValue>> out;
  out.reserve(impl_->values.size());
  for (const auto& [key, e] : impl_->values) out.emplace_back(key, e.value);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

std::string SettingsStore::DefaultPath() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return (fs::path(xdg) / "yardwork" / "store.db").string();
  const char* home = std::getenv("HOME");
  if (home && home[0])
    return (fs::path(home) / ".local" / "share" / "yardwork" / "store.db").string();
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  const std::string path = ((ec ? fs::path(".") : cwd) / "store.db").string();
  Log::Write("Settings store: neither XDG_DATA_HOME nor HOME is set; using " + path);
  return path;
}

bool SettingsStore::RemoveFiles(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no store file named";
    return false;
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = path + suffix;
    std::error_code ec;
    const auto st = fs::symlink_status(file, ec);
    if (fs::exists(st) && !fs::is_regular_file(st)) {
      error = file + " is not a regular file; nothing was removed";
      return false;
    }
  }
  Impl probe;
  probe.path = path;
  if (fs::exists(path) && !probe.Lock(false) && errno == EWOULDBLOCK) {
    error = path + " is in use by another copy of the game; nothing was removed";
    return false;
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ec;
    fs::remove(path + suffix, ec);
    if (ec) {
      error = "cannot remove " + path + suffix + ": " + ec.message();
      probe.Unlock();
      return false;
    }
  }
  probe.Unlock();
  return true;
}

}  // namespace yw
