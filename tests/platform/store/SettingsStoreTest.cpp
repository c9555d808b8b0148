#include "platform/store/SettingsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>

#include "platform/core/Log.h"

namespace yw {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs SQL on a plain SQLite file, to build files the store did not write.
void MakeSqliteFile(const fs::path& p, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearHistory();
    char tmpl[] = "/tmp/yw_store_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "store.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    Log::SetEcho(true);
  }

  // Files the store moved aside, by name.
  std::vector<fs::path> BrokenFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (name.rfind("store.db.broken-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos)
        out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
  std::string path_;
  std::error_code ec_;
};

TEST_F(SettingsStoreTest, AbsentAndWrongTypeKeysReadTheDefault) {
  SettingsStore s;
  ASSERT_TRUE(s.Open(path_));
  s.SetInt("Money", 250);
  s.SetFloat("posX", -3.25f);
  s.SetString("LevelName", "Garden");

  EXPECT_EQ(s.GetInt("Level"), 0);
  EXPECT_EQ(s.GetInt("Level", 7), 7);
  EXPECT_EQ(s.GetFloat("posY"), 0.0f);
  EXPECT_EQ(s.GetFloat("posY", 1.5f), 1.5f);
  EXPECT_EQ(s.GetString("Other"), "");
  EXPECT_EQ(s.GetString("Other", "GameScene"), "GameScene");
  EXPECT_FALSE(s.HasKey("Level"));

  EXPECT_EQ(s.GetInt("Money"), 250);
  EXPECT_EQ(s.GetFloat("posX"), -3.25f);
  EXPECT_EQ(s.GetString("LevelName", "GameScene"), "Garden");

  // A key holding another type reads the caller's default.
  EXPECT_EQ(s.GetInt("posX", 9), 9);
  EXPECT_EQ(s.GetInt("LevelName"), 0);
  EXPECT_EQ(s.GetFloat("Money", 2.0f), 2.0f);
  EXPECT_EQ(s.GetString("Money", "x"), "x");
  EXPECT_TRUE(s.HasKey("Money"));

  // Keys are case-sensitive; writing another type replaces the value.
  EXPECT_EQ(s.GetInt("money"), 0);
  s.SetFloat("Money", 1.0f);
  EXPECT_EQ(s.GetInt("Money", -1), -1);
  EXPECT_EQ(s.GetFloat("Money"), 1.0f);
}

TEST_F(SettingsStoreTest, ValuesSurviveCloseAndReopen) {
  const std::string awkward = "it's \"quoted\"'); DROP TABLE settings; --";
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    EXPECT_TRUE(s.isOpen());
    EXPECT_EQ(s.path(), path_);
    s.SetInt("Money", 1234);
    s.SetInt("Score", INT32_MIN);
    s.SetInt("Level", INT32_MAX);
    s.SetFloat("posX", 0.1f);
    s.SetFloat("rotY", -359.75f);
    s.SetString("LevelName", "花园");
    s.SetString(awkward, awkward);
    s.SetString("empty", "");
    s.Commit();
    s.SetInt("Money", 99);  // after the last frame's commit: Close commits it
  }                         // the destructor closes
  SettingsStore s;
  ASSERT_TRUE(s.Open(path_));
  EXPECT_EQ(s.GetInt("Money"), 99);
  EXPECT_EQ(s.GetInt("Score"), INT32_MIN);
  EXPECT_EQ(s.GetInt("Level"), INT32_MAX);
  EXPECT_EQ(s.GetFloat("posX"), 0.1f);
  EXPECT_EQ(s.GetFloat("rotY"), -359.75f);
  EXPECT_EQ(s.GetString("LevelName"), "花园");
  EXPECT_EQ(s.GetString(awkward), awkward);
  EXPECT_TRUE(s.HasKey("empty"));
  EXPECT_EQ(s.GetString("empty", "d"), "");
  EXPECT_FALSE(s.hasPendingChanges());

  auto entries = s.Entries();
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; }));
  auto money = std::find_if(entries.begin(), entries.end(),
                            [](const auto& e) { return e.first == "Money"; });
  ASSERT_NE(money, entries.end());
  EXPECT_EQ(money->second, StoreValue(int32_t{99}));
}

TEST_F(SettingsStoreTest, OnlyCommittedWritesReachTheFile) {
  SettingsStore writer;
  ASSERT_TRUE(writer.Open(path_));
  EXPECT_FALSE(writer.hasPendingChanges());
  writer.SetInt("Money", 100);
  writer.SetInt("Lop", 1);
  EXPECT_TRUE(writer.hasPendingChanges());
  writer.Commit();
  EXPECT_FALSE(writer.hasPendingChanges());

  // Writing the value a key already holds is not a change.
  writer.SetInt("Money", 100);
  EXPECT_FALSE(writer.hasPendingChanges());

  writer.SetInt("Money", 40);
  writer.SetInt("Lei", 1);
  EXPECT_EQ(writer.GetInt("Money"), 40);  // memory has it at once

  {
    // A second store sees the file as a restart after a crash would (it is
    // in use by the writer, so the reader only reads).
    SettingsStore reader;
    EXPECT_FALSE(reader.Open(path_));
    EXPECT_EQ(reader.GetInt("Money"), 100);
    EXPECT_EQ(reader.GetInt("Lop"), 1);
    EXPECT_FALSE(reader.HasKey("Lei"));
  }
  writer.Commit();
  SettingsStore reader;
  EXPECT_FALSE(reader.Open(path_));
  EXPECT_EQ(reader.GetInt("Money"), 40);
  EXPECT_EQ(reader.GetInt("Lei"), 1);
}

// Frames hand their changes to the writer thread; a clean quit right after
// still finds them in the file, a DeleteAll keeps its place among them, and
// a write that fails (another program holds the lock) is kept, merged under
// later frames and written once the lock is gone.
TEST_F(SettingsStoreTest, FramesCommittedInTheBackgroundReachTheFileAndAFailedOneIsTriedAgain) {
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    for (int frame = 1; frame <= 50; ++frame) {
      s.SetInt("Money", frame);
      if (frame == 30) s.DeleteAll();
      if (frame == 20) s.SetString("Gone", "x");
      if (frame == 40) s.SetString("Name", "Ann");
      s.CommitInBackground();
    }
    s.Close();  // no wait in between: the quit writes what is still in hand
  }
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    EXPECT_EQ(s.GetInt("Money"), 50);
    EXPECT_EQ(s.GetString("Name"), "Ann");
    EXPECT_FALSE(s.HasKey("Gone"));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.SetInt("Money", 51);
    s.SetString("Name", "Bea");
    s.CommitInBackground();
    // The failure is reported on a later frame, from the game's thread.
    for (int i = 0; i < 2000 && !Log::Contains("failed"); ++i) {
      usleep(1000);
      s.CommitInBackground();
    }
    EXPECT_TRUE(Log::Contains("failed"));
    EXPECT_TRUE(s.hasPendingChanges());
    s.SetInt("Money", 52);  // a later frame, while still failing
    s.CommitInBackground();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    for (int i = 0; i < 2000 && s.hasPendingChanges(); ++i) {
      usleep(1000);
      s.CommitInBackground();
    }
    EXPECT_FALSE(s.hasPendingChanges());
    EXPECT_TRUE(Log::Contains("saving works again"));
  }
  SettingsStore s;
  ASSERT_TRUE(s.Open(path_));
  EXPECT_EQ(s.GetInt("Money"), 52);
  EXPECT_EQ(s.GetString("Name"), "Bea");
}

TEST_F(SettingsStoreTest, DeleteAllIsOrderedWithTheFramesWrites) {
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    s.SetInt("Money", 500);
    s.SetInt("YesSave", 1);
    s.Commit();

    // One frame: a write, the clear, then more writes.
    s.SetInt("Level", 3);
    s.DeleteAll();
    EXPECT_EQ(s.GetInt("Money"), 0);
    EXPECT_FALSE(s.HasKey("Level"));
    EXPECT_TRUE(s.Entries().empty());
    EXPECT_TRUE(s.hasPendingChanges());
    s.SetInt("tut", 1);
    s.Commit();
    EXPECT_FALSE(s.hasPendingChanges());
  }
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    EXPECT_FALSE(s.HasKey("Money"));
    EXPECT_FALSE(s.HasKey("YesSave"));
    EXPECT_FALSE(s.HasKey("Level"));
    EXPECT_EQ(s.GetInt("tut"), 1);
    // A clear with nothing written after it empties the file.
    s.DeleteAll();
  }
  SettingsStore s;
  ASSERT_TRUE(s.Open(path_));
  EXPECT_TRUE(s.Entries().empty());
}

TEST_F(SettingsStoreTest, WritesMadeBeforeOpenAreKeptAndSaved) {
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    s.SetInt("Money", 10);
    s.SetInt("Level", 2);
  }
  {
    SettingsStore s;
    s.SetInt("Money", 75);
    s.Commit();  // memory-only: nothing to write to yet, stays pending
    EXPECT_TRUE(s.hasPendingChanges());
    ASSERT_TRUE(s.Open(path_));
    EXPECT_EQ(s.GetInt("Money"), 75);
    EXPECT_EQ(s.GetInt("Level"), 2);
  }
  SettingsStore s;
  ASSERT_TRUE(s.Open(path_));
  EXPECT_EQ(s.GetInt("Money"), 75);
}

TEST_F(SettingsStoreTest, CreatesMissingFoldersAndAcceptsAnEmptyFile) {
  std::string nested = (dir_ / "a" / "b" / "store.db").string();
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(nested));
    s.SetInt("Money", 5);
  }
  SettingsStore again;
  ASSERT_TRUE(again.Open(nested));
  EXPECT_EQ(again.GetInt("Money"), 5);

  // A zero-length file is an empty SQLite database, not a broken one.
  WriteBytes(path_, "");
  SettingsStore s;
  ASSERT_TRUE(s.Open(path_));
  EXPECT_TRUE(BrokenFiles().empty());
  EXPECT_TRUE(s.Entries().empty());
}

// What opening a store file must give.
enum class Gives {
  Kept,       // starts on the file's progress and saves to it
  KeptAside,  // the file (with its -wal) renamed aside as it was; starts afresh and saves
  ReadOnly,   // starts on the file's progress, saves nothing; the file is left as it was
  Untouched,  // starts from defaults in memory, saves nothing; the file is left as it was
  Moved,      // starts on the file's progress, saves it to a fresh file; the file kept aside
};

// Opens the store in a child process (optionally as an unprivileged user, so
// file modes hold even for root), adds 1 to Money, commits and closes.
struct ChildRun {
  bool exited = false;
  bool saves = false;
  int money = -1;
  std::string log;
};
ChildRun OpenInChild(const std::string& path, bool unprivileged) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    alarm(30);  // a store that hangs fails the case instead of the run
    if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    Log::SetEcho(false);
    Log::ClearHistory();
    SettingsStore s;
    const bool saves = s.Open(path);
    const int money = s.GetInt("Money");
    s.SetInt("Money", money + 1);
    s.Commit();
    s.Close();
    std::string out = std::to_string(saves) + " " + std::to_string(money) + "\n";
    for (const auto& l : Log::History()) out += l + "\n";
    for (size_t done = 0; done < out.size();) {
      const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(4);
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ChildRun r;
  r.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  int saves = 0;
  if (std::sscanf(text.c_str(), "%d %d", &saves, &r.money) == 2) r.saves = saves != 0;
  r.log = text.substr(std::min(text.size(), text.find('\n') + 1));
  return r;
}

// Every hostile store file in one table: what the game starts with, whether
// the progress is kept or kept aside, and the line it shows.
TEST_F(SettingsStoreTest, HostileStoreFilesStartTheGameAndLoseNothing) {
  // A real store with progress, large enough to span several pages.
  std::string valid;
  {
    fs::path src = dir_ / "source.db";
    SettingsStore s;
    ASSERT_TRUE(s.Open(src.string()));
    s.SetInt("Money", 5);
    for (int i = 0; i < 400; ++i)
      s.SetString("Flo1posX" + std::to_string(i), std::string(40, 'a' + i % 26));
    s.Close();
    valid = ReadBytes(src);
    ASSERT_GT(valid.size(), 16384u);
    fs::remove(src);
  }
  std::mt19937 rng(7);
  std::string garbage(8192, '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  const std::string settings =
      "CREATE TABLE settings(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, ival INTEGER, "
      "fval REAL, sval TEXT);";

  // Resources a case holds while the game opens the store.
  std::unique_ptr<SettingsStore> holder;
  sqlite3* locker = nullptr;
  std::string expectBytes;  // checked after the run, when set

  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    Gives gives;
    int money;         // Money read at start
    const char* line;  // part of the line the store shows
    bool unprivileged = false;
  };
  const Case cases[] = {
      {"healthy", [&](const fs::path& p) { WriteBytes(p, valid); }, Gives::Kept, 5,
       "401 key(s) loaded"},
      {"empty file", [&](const fs::path& p) { WriteBytes(p, ""); }, Gives::Kept, 0,
       "0 key(s) loaded"},
      {"garbled", [&](const fs::path& p) { WriteBytes(p, garbage); }, Gives::KeptAside, 0,
       "is not readable"},
      {"truncated", [&](const fs::path& p) { WriteBytes(p, valid.substr(0, valid.size() / 2)); },
       Gives::KeptAside, 0, "is not readable"},
      {"garbled inside",
       [&](const fs::path& p) {
         std::string b = valid;
         for (size_t i = 4096; i < 12288; ++i) b[i] = static_cast<char>(rng());
         WriteBytes(p, b);
       },
       Gives::KeptAside, 0, "is not readable"},
      {"a bit flipped in the header",
       [&](const fs::path& p) {
         std::string b = valid;
         b[3] ^= 0x04;  // "SQLite format 3" no more
         WriteBytes(p, b);
       },
       Gives::KeptAside, 0, "is not readable"},
      {"a write version it does not know (found by the store fuzzer)",
       [&](const fs::path& p) {
         std::string b = valid;
         b[18] = 3;  // readable, never writable: the run's progress would be lost
         WriteBytes(p, b);
       },
       Gives::Moved, 5, "can be read but not written"},
      {"zeroed", [&](const fs::path& p) { WriteBytes(p, std::string(valid.size(), '\0')); },
       Gives::KeptAside, 0, "is not readable"},
      {"text file", [&](const fs::path& p) { WriteBytes(p, "Money=100\nLevel=2\n"); },
       Gives::KeptAside, 0, "is not readable"},
      {"foreign schema",
       [&](const fs::path& p) { MakeSqliteFile(p, "CREATE TABLE scores(name TEXT, pts INT);"); },
       Gives::KeptAside, 0, "without a settings table"},
      {"other columns",
       [&](const fs::path& p) {
         MakeSqliteFile(p,
                        "CREATE TABLE settings(k TEXT PRIMARY KEY, v);"
                        "INSERT INTO settings VALUES('Money', 5);");
       },
       Gives::KeptAside, 0, "other columns"},
      {"wrong column types",
       [&](const fs::path& p) {
         MakeSqliteFile(
             p, (settings + "INSERT INTO settings VALUES('Money', 0, 5, NULL, NULL);"
                            "INSERT INTO settings VALUES('Level', 0, 'two', NULL, NULL);"
                            "INSERT INTO settings VALUES('Score', 0, 9000000000, NULL, NULL);"
                            "INSERT INTO settings VALUES('posX', 1, NULL, 1e300, NULL);"
                            "INSERT INTO settings VALUES('name', 2, NULL, NULL, x'00ff');"
                            "INSERT INTO settings VALUES('odd', 'x', 1, NULL, NULL);"
                            "INSERT INTO settings VALUES(NULL, 0, 1, NULL, NULL);")
                    .c_str());
       },
       Gives::Kept, 5, "ignored 6 row(s)"},
      {"a huge value",
       [&](const fs::path& p) {
         SettingsStore s;
         ASSERT_TRUE(s.Open(p.string()));
         s.SetInt("Money", 5);
         s.SetString("Yard", std::string(20 << 20, 'y'));
       },
       Gives::Kept, 5, "2 key(s) loaded"},
      {"text that is not UTF-8",
       [&](const fs::path& p) {
         MakeSqliteFile(
             p, (settings + "INSERT INTO settings VALUES('Money', 0, 5, NULL, NULL);"
                            "INSERT INTO settings VALUES(CAST(x'4dff' AS TEXT), 2, NULL, NULL, "
                            "CAST(x'61c0af62' AS TEXT));")
                    .c_str());
       },
       Gives::Kept, 5, "1 key(s) hold text that is not UTF-8 (the first: \"M\\xFF\")"},
      {"a stray -wal",
       [&](const fs::path& p) {
         WriteBytes(p, valid);
         WriteBytes(p.string() + "-wal", garbage);
       },
       Gives::Kept, 5, "401 key(s) loaded"},
      {"a directory", [&](const fs::path& p) { fs::create_directories(p / "inside"); },
       Gives::Untouched, 0, "not a regular file"},
      {"a FIFO", [&](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       Gives::Untouched, 0, "not a regular file"},
      {"a read-only file",
       [&](const fs::path& p) {
         WriteBytes(p, valid);
         fs::permissions(p.parent_path(), fs::perms::all);
         fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       Gives::ReadOnly, 5, "read-only (the file cannot be written): 401 key(s) loaded", true},
      {"a read-only folder",
       [&](const fs::path& p) {
         WriteBytes(p, valid);
         fs::permissions(p, fs::perms::all);
         fs::permissions(p.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
       },
       Gives::ReadOnly, 5, "progress will not be saved", true},
      {"a file that cannot be read",
       [&](const fs::path& p) {
         WriteBytes(p, valid);
         fs::permissions(p.parent_path(), fs::perms::all);
         fs::permissions(p, fs::perms::none);
       },
       Gives::Untouched, 0, "cannot be read", true},
      {"held by another copy of the game",
       [&](const fs::path& p) {
         WriteBytes(p, valid);
         holder = std::make_unique<SettingsStore>();
         ASSERT_TRUE(holder->Open(p.string()));
         holder->SetInt("Level", 3);
         holder->Commit();
       },
       Gives::ReadOnly, 5, "in use by another copy of the game; this run plays without saving"},
      {"locked by another program",
       [&](const fs::path& p) {
         WriteBytes(p, valid);
         ASSERT_EQ(sqlite3_open(p.c_str(), &locker), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(locker,
                                "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                "INSERT OR REPLACE INTO settings VALUES('Level', 0, 1, NULL, "
                                "NULL);",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK)
             << sqlite3_errmsg(locker);
       },
       Gives::Untouched, 0, "is locked by another program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    if (c.unprivileged) fs::permissions(dir_, fs::perms::all);
    c.make(path_);
    const bool aside = c.gives == Gives::KeptAside;
    if (aside) WriteBytes(path_ + "-wal", "stale wal");
    const bool regular = fs::is_regular_file(path_);
    const std::string before = regular ? ReadBytes(path_) : "";

    const ChildRun r = OpenInChild(path_, c.unprivileged);
    ASSERT_TRUE(r.exited) << "the store did not start: " << r.log;
    EXPECT_EQ(r.money, c.money);
    const bool moved = c.gives == Gives::Moved;
    EXPECT_EQ(r.saves, c.gives == Gives::Kept || aside || moved);
    EXPECT_NE(r.log.find(c.line), std::string::npos) << r.log;
    EXPECT_NE(r.log.find(path_), std::string::npos) << "the line names the file: " << r.log;

    if (locker) {
      sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(locker);
      locker = nullptr;
    }
    if (holder) {  // the other copy goes on saving to its file
      holder->SetInt("Level", 4);
      holder->Commit();
      EXPECT_FALSE(holder->hasPendingChanges());
      holder.reset();
    }
    fs::permissions(dir_, fs::perms::owner_all);
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write, ec_);
    auto broken = BrokenFiles();
    if (aside || moved) {
      ASSERT_EQ(broken.size(), 1u);
      EXPECT_EQ(ReadBytes(broken[0]), before);
      if (aside) {
        EXPECT_EQ(ReadBytes(broken[0].string() + "-wal"), "stale wal");
      }
      EXPECT_NE(r.log.find(broken[0].string()), std::string::npos) << r.log;
    } else {
      EXPECT_TRUE(broken.empty());
    }
    if (c.gives == Gives::Kept || aside || moved) {
      // The file the game played on holds the run's progress.
      SettingsStore s;
      ASSERT_TRUE(s.Open(path_));
      EXPECT_EQ(s.GetInt("Money"), c.money + 1);
    } else if (regular && c.gives == Gives::Untouched) {
      EXPECT_EQ(ReadBytes(path_), before);
    } else if (!regular) {
      EXPECT_EQ(fs::status(path_).type(),
                c.name == std::string("a FIFO") ? fs::file_type::fifo : fs::file_type::directory);
    }
  }
}

// Found by the store fuzzer: a file that passes the check at opening (its key
// index lost a row) but fails when written. The run's progress must not stay
// unsaved: the file goes aside and everything the game holds is saved afresh.
TEST_F(SettingsStoreTest, AFileFoundDamagedWhileSavingIsKeptAsideAndEverythingSavedAfresh) {
  const std::string fixture = ReadBytes(
      std::string(YW_TEST_DATA) + "/platform/store/data/damaged_where_writing_finds_it.sqlite");
  ASSERT_FALSE(fixture.empty());
  WriteBytes(path_, fixture);
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    EXPECT_EQ(s.GetInt("bl2"), 1);
    s.SetInt("Money", 9);
    s.Commit();
    EXPECT_FALSE(s.hasPendingChanges());
    EXPECT_TRUE(Log::Contains("turned out damaged while saving"));
  }
  auto broken = BrokenFiles();
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(ReadBytes(broken[0]), fixture);
  SettingsStore s;
  ASSERT_TRUE(s.Open(path_));
  EXPECT_EQ(s.GetInt("Money"), 9);
  EXPECT_EQ(s.GetInt("bl0"), 1);
  EXPECT_EQ(s.GetInt("bl2"), 1);
  s.SetInt("Money", 10);
  s.Commit();
  EXPECT_EQ(BrokenFiles().size(), 1u);
}

TEST_F(SettingsStoreTest, KeptAsideFilesAreNeverOverwritten) {
  // Occupy the names of the next few seconds, so the store must count on.
  std::vector<fs::path> taken;
  std::time_t now = std::time(nullptr);
  for (int i = 0; i < 3; ++i) {
    std::time_t t = now + i;
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    taken.push_back(path_ + ".broken-" + stamp);
    WriteBytes(taken.back(), "older " + std::to_string(i));
  }
  WriteBytes(path_, "not a database at all, but longer than a header would be.....");
  SettingsStore s;
  ASSERT_TRUE(s.Open(path_));
  auto broken = BrokenFiles();
  ASSERT_EQ(broken.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(taken[i]), "older " + std::to_string(i));
  int found = 0;
  for (const auto& b : broken)
    if (ReadBytes(b).rfind("not a database", 0) == 0) ++found;
  EXPECT_EQ(found, 1);
}

TEST_F(SettingsStoreTest, NoUsableFileKeepsTheStoreInMemory) {
  WriteBytes(dir_ / "file", "a plain file where a folder should be");
  std::string bad = (dir_ / "file" / "store.db").string();
  SettingsStore s;
  EXPECT_FALSE(s.Open(bad));
  EXPECT_FALSE(s.isOpen());
  EXPECT_TRUE(Log::Contains(bad));
  s.SetInt("Money", 3);
  s.Commit();
  EXPECT_EQ(s.GetInt("Money"), 3);

  // A folder at the store's path is left alone.
  fs::create_directories(dir_ / "folder.db");
  SettingsStore d;
  EXPECT_FALSE(d.Open((dir_ / "folder.db").string()));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.db"));
}

TEST_F(SettingsStoreTest, StartingOverRemovesOnlyAStoreAndItsOwnFiles) {
  std::string err;
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    s.SetInt("Money", 5);
    s.Commit();
    // Another copy of the game has it open: nothing goes.
    EXPECT_FALSE(SettingsStore::RemoveFiles(path_, err));
    EXPECT_NE(err.find("in use by another copy of the game"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(path_));
  }
  WriteBytes(path_ + "-shm", "shm");
  EXPECT_TRUE(SettingsStore::RemoveFiles(path_, err)) << err;
  for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(path_ + suffix));
  EXPECT_TRUE(SettingsStore::RemoveFiles(path_, err)) << "nothing to remove is fine: " << err;

  EXPECT_FALSE(SettingsStore::RemoveFiles("", err));
  // A folder, or a folder at a -wal name, is never removed (nor the store beside it).
  fs::create_directories(dir_ / "folder.db");
  EXPECT_FALSE(SettingsStore::RemoveFiles((dir_ / "folder.db").string(), err));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.db"));
  WriteBytes(path_, "keep");
  fs::create_directories(path_ + "-wal");
  EXPECT_FALSE(SettingsStore::RemoveFiles(path_, err));
  EXPECT_NE(err.find("-wal is not a regular file"), std::string::npos) << err;
  EXPECT_EQ(ReadBytes(path_), "keep");
}

TEST_F(SettingsStoreTest, DefaultPathFollowsTheDataFolder) {
  auto saved = [](const char* n) {
    const char* v = std::getenv(n);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* n, const std::optional<std::string>& v) {
    if (v)
      setenv(n, v->c_str(), 1);
    else
      unsetenv(n);
  };
  auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");

  setenv("XDG_DATA_HOME", "/data/me", 1);
  setenv("HOME", "/home/me", 1);
  EXPECT_EQ(SettingsStore::DefaultPath(), "/data/me/yardwork/store.db");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(SettingsStore::DefaultPath(), "/home/me/.local/share/yardwork/store.db");
  unsetenv("HOME");
  EXPECT_EQ(SettingsStore::DefaultPath(), (fs::current_path() / "store.db").string());
  EXPECT_TRUE(Log::Contains("neither XDG_DATA_HOME nor HOME is set"));

  restore("XDG_DATA_HOME", xdg);
  restore("HOME", home);
}

// A game killed at any moment: the store always opens, and every key written
// in a frame holds that same frame, the last one committed.
TEST_F(SettingsStoreTest, KilledWriterNeverLeavesAHalfWrittenFrame) {
  std::vector<std::string> keys;
  for (int i = 0; i < 12; ++i) keys.push_back("SWposX" + std::to_string(i));
  keys.push_back("Money");
  keys.push_back("Score");

  std::mt19937 rng(20240601);
  int last = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SettingsStore s;
      if (!s.Open(path_)) _exit(2);
      int frame = s.GetInt("Money");
      auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (std::chrono::steady_clock::now() < stop) {
        ++frame;
        for (const auto& k : keys) s.SetInt(k, frame);
        s.SetFloat("posX", static_cast<float>(frame));
        s.SetString("name", std::to_string(frame));
        s.Commit();
      }
      _exit(0);
    }
    usleep(std::uniform_int_distribution<int>(1000, 25000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer exited with " << WEXITSTATUS(status);

    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    int frame = s.GetInt("Money");
    for (const auto& k : keys) ASSERT_EQ(s.GetInt(k), frame) << k;
    ASSERT_EQ(s.GetFloat("posX"), static_cast<float>(frame));
    ASSERT_EQ(s.GetString("name", "0"), std::to_string(frame));
    ASSERT_GE(frame, last);
    last = frame;
  }
  EXPECT_GT(last, 0);
  EXPECT_TRUE(BrokenFiles().empty());
}

TEST_F(SettingsStoreTest, AFailedCommitKeepsTheFrameInMemoryAndSavesItOnceWritingWorks) {
  // Another connection holds the write lock: the commit fails, nothing is lost.
  {
    SettingsStore s;
    ASSERT_TRUE(s.Open(path_));
    s.SetInt("Money", 5);
    s.Commit();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.SetInt("Money", 6);
    s.SetString("Name", "Ann");
    s.Commit();
    EXPECT_TRUE(s.hasPendingChanges());
    EXPECT_TRUE(Log::Contains("failed"));
    EXPECT_EQ(s.GetInt("Money"), 6);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    s.Commit();
    EXPECT_FALSE(s.hasPendingChanges());
  }
  // The disk fills up (a file size limit, in a child process so the limit stays there).
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    SettingsStore s;
    if (!s.Open(path_)) _exit(10);
    s.Commit();
    const rlim_t size = fs::file_size(path_) + fs::file_size(path_ + "-wal");
    rlimit lim{size + 4096, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(11);
    s.SetString("Yard", std::string(200000, 'x'));
    s.SetInt("Money", 7);
    s.Commit();
    if (!s.hasPendingChanges()) _exit(12);
    if (s.GetInt("Money") != 7) _exit(13);
    lim.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &lim);
    s.Commit();
    if (s.hasPendingChanges()) _exit(14);
    s.Close();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  SettingsStore s;
  ASSERT_TRUE(s.Open(path_));
  EXPECT_EQ(s.GetInt("Money"), 7);
  EXPECT_EQ(s.GetString("Name"), "Ann");
  EXPECT_EQ(s.GetString("Yard").size(), 200000u);
  EXPECT_TRUE(BrokenFiles().empty());
}

}  // namespace
}  // namespace yw
