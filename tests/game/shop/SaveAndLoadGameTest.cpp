// The saved yard on a small scene built in code: hidden templates, a player,
// three listed plots and the yard's own swing; Restart() clears the scene and
// builds it again on the same store, as quitting and starting would.
#include "game/shop/SaveAndLoadGame.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "game/GameTypes.h"
#include "game/garden/Flower1.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

namespace yw {
namespace {

// Build runs one frame, and the saver restores the stored record in it, so a test that needs a
// certain record writes it to the store and then calls Restart. The engine is declared after the
// store and so is destroyed first, while the store it points to still exists.
class SaveAndLoadGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearHistory();
    RegisterAllTypes(engine.registry());
    engine.SetService<SettingsStore>(&store);
    Build();
  }
  // A template carries the same tag as the objects made from it, but being hidden it is left out
  // of tag searches and saved counts: two swings in the yard count as 2 although the template is a
  // third.
  SceneObject* Template(const char* name, const char* tag) {
    SceneObject* o = engine.CreateObject(name);
    o->SetTag(tag);
    o->SetShown(false);
    return o;
  }
  void Build() {
    saver = engine.CreateObject("SAVE_LOAD_GAME")->AddComponent<SaveAndLoadGame>();
    saver->PrefabKachel = Template("Swing", "Swing");
    saver->PrefabEarth = Template("Earth", "Earth");
    // Restored beds are expected to have this rotation, so it must differ from zero to be told
    // from no rotation at all.
    saver->PrefabEarth->SetEulerAngles(Vec3(0, 30, 0));
    SceneObject* daisy = Template("Daisy", "Flower2");
    daisy->AddComponent<Flower1>();
    saver->PrefabFlower2 = daisy;
    player = engine.CreateObject("Player");
    saver->Player = player;
    for (int i = 0; i < 3; ++i) saver->Girds.push_back(engine.CreateObject("Plot"));
    ownSwing = engine.CreateObject("YardSwing");
    ownSwing->SetTag("Swing");
    saver->StartSwings.push_back(ownSwing);
    saver->LopataTable = Template("ShovelOnRack", "Untagged");
    saver->LopataBox = Template("ShovelRack", "Untagged");
    engine.RunFrame(1.0f / 60);
  }
  void Restart() {
    engine.Clear();
    // Cleared before Build and not after it, because the restoring in Build writes the messages
    // that tests look for.
    Log::ClearHistory();
    Build();
  }
  SceneObject* Place(SceneObject* tmpl, const Vec3& at, const Vec3& euler = Vec3(0)) {
    SceneObject* o = engine.Instantiate(*tmpl, at, QuatFromEuler(euler));
    o->SetShown(true);
    return o;
  }
  std::vector<SceneObject*> Found(const char* tag) { return engine.FindAllWithTag(tag); }

  SettingsStore store;
  Engine engine;
  SaveAndLoadGame* saver = nullptr;
  SceneObject *player = nullptr, *ownSwing = nullptr;
};

TEST_F(SaveAndLoadGameTest, ASaveOfAnEmptyYardWritesZeroCountsThePoseAndTheFlag) {
  player->SetLocalPosition(Vec3(1, 2, 3));
  player->SetLocalEulerAngles(Vec3(0, 90, 0));
  // The yard's own swing is counted like a bought one, so it has to go for CountSwing to be 0.
  engine.Destroy(ownSwing);
  engine.RunFrame(1.0f / 60);
  saver->OnSaveGame();
  // A missing count would read as 0 too, so HasKey is what shows that the zeros were really
  // written.
  for (const char* k : {"CountSwing", "countBa1", "countBa2", "countEa2", "countBoch2", "countFlo1",
                        "countFlo2", "countFlo3", "countFlo4", "countFlo5"}) {
    EXPECT_TRUE(store.HasKey(k)) << k;
    EXPECT_EQ(store.GetInt(k), 0) << k;
  }
  EXPECT_FLOAT_EQ(store.GetFloat("posZ"), 3);
  EXPECT_NEAR(store.GetFloat("rotY"), 90, 1e-3);
  EXPECT_EQ(store.GetInt("YesSave"), 1);
  // A plot gets its entry when it is hidden, and here the plots are all shown.
  EXPECT_FALSE(store.HasKey("Gird0"));
}

TEST_F(SaveAndLoadGameTest, TheNextStartRebuildsExactlyTheSavedYard) {
  Place(saver->PrefabKachel.get(), Vec3(4, 0, 5), Vec3(0, 135, 0));
  // Three different values, so the check after the restart also proves that the flowers come back
  // in the order they were placed.
  const float tms[] = {1000, 3000, 4400};
  for (int i = 0; i < 3; ++i)
    Place(saver->PrefabFlower2.get(), Vec3(static_cast<float>(i), 0.05f, 9))
        ->GetComponent<Flower1>()
        ->tm = tms[i];
  Place(saver->PrefabEarth.get(), Vec3(0, 0.05f, 9));
  Place(saver->PrefabEarth.get(), Vec3(1, 0.05f, 9));
  saver->Girds[1]->SetShown(false);
  player->SetLocalPosition(Vec3(3.5f, 0.1f, 15));
  saver->OnSaveGame();
  EXPECT_EQ(store.GetInt("CountSwing"), 2);  // the yard's own swing is saved too
  EXPECT_EQ(store.GetInt("Gird1"), 1);
  EXPECT_FLOAT_EQ(store.GetFloat("Flo2Tm2"), 4400);

  Restart();
  engine.RunFrame(1.0f / 60);  // the yard's own swing is removed at the frame's end
  EXPECT_TRUE(saver->Girds[0]->shownSelf());
  EXPECT_FALSE(saver->Girds[1]->shownSelf());
  EXPECT_EQ(player->localPosition(), Vec3(3.5f, 0.1f, 15));
  auto swings = Found("Swing");
  ASSERT_EQ(swings.size(), 2u);
  // The yard's own swing was saved with the rest and comes back as a copy; the one built with the
  // scene must go, or there would be three.
  EXPECT_EQ(engine.Find("YardSwing"), nullptr);
  bool turned = false;
  for (SceneObject* s : swings)
    turned = turned || (glm::length(s->position() - Vec3(4, 0, 5)) < 1e-4f &&
                        std::fabs(s->eulerAngles().y - 135) < 1e-2f);
  EXPECT_TRUE(turned);
  auto flowers = Found("Flower2");
  ASSERT_EQ(flowers.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(flowers[i]->GetComponent<Flower1>()->tm, tms[i]);
  auto beds = Found("Earth");
  ASSERT_EQ(beds.size(), 2u);
  EXPECT_NEAR(beds[0]->eulerAngles().y, 30, 1e-2);  // the template's own rotation
  EXPECT_EQ(Found("Ba1").size(), 0u);
  // 2 swings, 3 flowers and 2 beds.
  EXPECT_EQ(saver->restoredCount(), 7);
}

TEST_F(SaveAndLoadGameTest, ALaterSaveWithFewerSwingsRestoresTheFewer) {
  Place(saver->PrefabKachel.get(), Vec3(1, 0, 0));
  SceneObject* third = Place(saver->PrefabKachel.get(), Vec3(2, 0, 0));
  saver->OnSaveGame();
  EXPECT_EQ(store.GetInt("CountSwing"), 3);
  engine.Destroy(third);
  engine.RunFrame(1.0f / 60);
  // This save writes indexes 0 and 1 and the count 2. The restore goes by the count, so it stops
  // before the old entry at index 2.
  saver->OnSaveGame();
  EXPECT_EQ(store.GetInt("CountSwing"), 2);
  EXPECT_TRUE(store.HasKey("SWposX2"));  // left from the larger save, never read
  Restart();
  EXPECT_EQ(saver->restoredCount(), 2);
}

TEST_F(SaveAndLoadGameTest, WithoutARecordTheYardsOwnSwingStaysAndBoughtToolsComeBack) {
  store.SetInt("Lop", 1);
  Restart();
  engine.RunFrame(1.0f / 60);
  EXPECT_NE(engine.Find("YardSwing"), nullptr);
  EXPECT_TRUE(saver->LopataTable->shownSelf());
  EXPECT_TRUE(saver->LopataBox->shownSelf());
  EXPECT_EQ(player->localPosition(), Vec3(0));
}

TEST_F(SaveAndLoadGameTest, AGarbledStoreRestoresABoundedYardAndSaysWhatItSkipped) {
  // Bad values are handled one by one: a count above 2048 is cut to it (5000000 - 2048 = 4997952
  // skipped), a negative count or a float restores none of its kind, and a NaN in one coordinate
  // drops the whole saved pose, leaving the player at the origin.
  store.SetInt("YesSave", 1);
  store.SetInt("CountSwing", 5000000);  // in the millions
  store.SetInt("countEa2", -7);         // negative
  store.SetFloat("countFlo2", 3.5f);    // a float where a count belongs
  store.SetFloat("posX", NAN);
  Restart();
  // The rest of the record still counts: the swings, bounded.
  EXPECT_EQ(Found("Swing").size(), static_cast<size_t>(SaveAndLoadGame::kMaxPerKind));
  EXPECT_TRUE(
      Log::Contains("\"CountSwing\" reads 5000000; restoring the first 2048 swings, "
                    "4997952 skipped"));
  EXPECT_TRUE(Log::Contains("\"countEa2\" reads -7; no dug beds restored"));
  EXPECT_TRUE(Log::Contains("\"countFlo2\" holds a float, not a count"));
  EXPECT_TRUE(Log::Contains("the player's saved pose is not a number"));
  EXPECT_EQ(Found("Earth").size(), 0u);
  EXPECT_EQ(Found("Flower2").size(), 0u);
  EXPECT_EQ(player->localPosition(), Vec3(0));
}

TEST_F(SaveAndLoadGameTest, ObjectsWithSavedValuesThatAreNotNumbersAreSkipped) {
  // No "YesSave" is set here: the count alone brings beds back. Bed 0 has just its x stored, and
  // the missing y and z read as 0, giving (1, 0, 0); bed 1 is dropped for its infinite x.
  store.SetInt("countEa2", 2);
  store.SetFloat("Ea2posX0", 1);
  store.SetFloat("Ea2posX1", INFINITY);
  Restart();
  ASSERT_EQ(Found("Earth").size(), 1u);
  EXPECT_EQ(Found("Earth")[0]->position(), Vec3(1, 0, 0));
  EXPECT_TRUE(Log::Contains("1 dug beds skipped: their saved values are not numbers"));
}

// Going to sleep is a save point: the record reaches the file with no
// frame's end, no later commit and no quit after it.
TEST_F(SaveAndLoadGameTest, TheSleepSaveReachesTheFileOnItsOwn) {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char tmpl[] = "/tmp/yw_sleep_save_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, path = dir + "/store.db";
  ASSERT_TRUE(store.Open(path));
  player->SetLocalPosition(Vec3(4, 0, 2));
  saver->OnSaveGame();
  // What a second program reading the file finds (the writer works on its own thread).
  auto saved = [&] {
    // Read through a separate read-only connection, so rows appear here once they are committed to
    // the file. If the open or the query fails, the map stays empty and the loop below tries
    // again.
    std::map<std::string, double> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT key, ival, fval FROM settings WHERE key IN ('YesSave', 'posX')",
                           -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] =
            sqlite3_column_type(st, 1) == SQLITE_INTEGER ? sqlite3_column_int(st, 1)
                                                         : sqlite3_column_double(st, 2);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  };
  std::map<std::string, double> rows;
  // Up to 2000 tries with a pause of 1 ms, so at least two seconds for the writer's thread before
  // giving up.
  for (int i = 0; i < 2000 && rows.size() < 2; ++i) {
    rows = saved();
    if (rows.size() < 2) usleep(1000);
  }
  // Closed after the polling, so a write made while closing cannot be what filled rows.
  store.Close();
  std::filesystem::remove_all(dir);
  // operator[] gives 0 for a missing key, so a row that was not found shows up as a mismatch.
  EXPECT_EQ(rows["YesSave"], 1);
  EXPECT_EQ(rows["posX"], 4);
}

TEST_F(SaveAndLoadGameTest, DeletingTheSaveOnlySaysItIsSwitchedOff) {
  store.SetInt("YesSave", 1);
  engine.CreateObject("Deleter")->AddComponent<DeleteSaveAll>();
  engine.RunFrame(1.0f / 60);
  EXPECT_TRUE(Log::Contains("删除存档代码被注释"));
  EXPECT_EQ(store.GetInt("YesSave"), 1);
}

}  // namespace
}  // namespace yw
