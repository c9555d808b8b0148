/*
 * Pins the text of the store's keys, then the typed stored::Get and stored::Set that use them. The
 * first two tests compare key names with literal strings and need no store. The last one writes
 * through one side and reads through the other, typed or raw, so a key that is misspelt the same
 * way in both directions would still be noticed.
 */
#include "game/StoredKeys.h"

#include <gtest/gtest.h>

#include "platform/store/SettingsStore.h"

namespace yw {
namespace {

TEST(StoredKeys, PrefixKeysAppendTheNumberWithoutSeparatorOrLeadingZeros) {
  EXPECT_EQ(keys::Bl(0).name, "bl0");
  EXPECT_EQ(keys::Bl(13).name, "bl13");
  EXPECT_EQ(keys::Gird(12).name, "Gird12");
  EXPECT_EQ(keys::CountFlo(4).name, "countFlo4");
  // Kind, field and number are joined in that order: "Ba1" + "rotY" + "0". A kind may end in a
  // digit of its own, so the field text between them is what keeps kind and number apart.
  EXPECT_EQ(keys::Object(keys::KindBatut1, keys::FieldRotY, 0).name, "Ba1rotY0");
  EXPECT_EQ(keys::Object(keys::KindBochka, keys::FieldPosZ, 3).name, "Boch2posZ3");
  EXPECT_EQ(keys::Object(keys::KindFlower(4), keys::FieldTm, 1).name, "Flo4Tm1");
  EXPECT_EQ(keys::Object(keys::KindSwing, keys::FieldPosX, 0).name, "SWposX0");
}

// The key texts are the store's file format: a changed letter loses the
// player's progress, so every fixed text is checked as it is stored.
TEST(StoredKeys, FixedKeysAreSpelledExactlyAsStored) {
  const std::pair<std::string_view, const char*> texts[] = {
      {keys::Money.name, "Money"},
      {keys::Level.name, "Level"},
      {keys::LastScore.name, "LastScore"},
      {keys::Score.name, "Score"},
      {keys::Tut.name, "tut"},
      {keys::Shad.name, "Shad"},
      {keys::Mus.name, "Mus"},
      {keys::Soun.name, "Soun"},
      {keys::Lop.name, "Lop"},
      {keys::Lei.name, "Lei"},
      {keys::YesSave.name, "YesSave"},
      {keys::PosX.name, "posX"},
      {keys::PosY.name, "posY"},
      {keys::PosZ.name, "posZ"},
      {keys::RotX.name, "rotX"},
      {keys::RotY.name, "rotY"},
      {keys::RotZ.name, "rotZ"},
      {keys::CountSwing.name, "CountSwing"},
      {keys::CountBa1.name, "countBa1"},
      {keys::CountBa2.name, "countBa2"},
      {keys::CountEa2.name, "countEa2"},
      {keys::CountBoch2.name, "countBoch2"},
      {keys::KindSwing, "SW"},
      {keys::KindBatut1, "Ba1"},
      {keys::KindBatut2, "Ba2"},
      {keys::KindEarth, "Ea2"},
      {keys::KindBochka, "Boch2"},
      {keys::HasBeenShowChestPanel.name, "HasBeenShowChestPanel"},
      {keys::LevelName.name, "LevelName"},
  };
  // The left side is a string_view, so this compares characters and not pointers.
  for (const auto& [key, text] : texts) EXPECT_EQ(key, text);
  // Flower kinds count from 1 up to and including kFlowerKinds, while object numbers start at 0.
  for (int kind = 1; kind <= keys::kFlowerKinds; ++kind) {
    EXPECT_EQ(keys::CountFlo(kind).name, "countFlo" + std::to_string(kind));
    EXPECT_EQ(keys::KindFlower(kind), "Flo" + std::to_string(kind));
  }
  EXPECT_EQ(keys::Object(keys::KindEarth, keys::FieldPosY, 10).name, "Ea2posY10");
  EXPECT_EQ(keys::Gird(0).name, "Gird0");
}

TEST(StoredKeys, ReadersGiveEachKeysDefaultForAbsentKeysAndForNoStore) {
  SettingsStore store;
  EXPECT_EQ(stored::Get(&store, keys::Money), 0);
  EXPECT_EQ(stored::Get(&store, keys::PosX), 0.0f);
  // The default belongs to the key, not to its type: this text key gives a scene name instead of
  // an empty string.
  EXPECT_EQ(stored::Get(&store, keys::LevelName), "GameScene");
  EXPECT_FALSE(stored::Get(&store, keys::Tut));
  EXPECT_EQ(stored::Get(nullptr, keys::LevelName), "GameScene");
  EXPECT_EQ(stored::Get(nullptr, keys::Money), 0);
  stored::Set(nullptr, keys::Money, 5);  // dropped, not a crash

  stored::Set(&store, keys::LevelName, "DemoGamePlay");
  stored::Set(&store, keys::Tut, true);
  stored::Set(&store, keys::CountSwing, 2);
  stored::Set(&store, keys::Object(keys::KindSwing, keys::FieldRotY, 1), 90.5f);
  EXPECT_EQ(stored::Get(&store, keys::LevelName), "DemoGamePlay");
  EXPECT_TRUE(stored::Get(&store, keys::Tut));
  // Read past the typed layer to see what was really written under the plain name.
  EXPECT_EQ(store.GetInt("tut"), 1);  // flags are stored as 1 and 0
  EXPECT_EQ(store.GetInt("CountSwing"), 2);
  EXPECT_EQ(store.GetFloat("SWrotY1"), 90.5f);
  EXPECT_FALSE(store.HasKey("countSwing"));  // keys are case-sensitive

  // A flag reads as set for any value but 0.
  store.SetInt("Shad", 2);
  EXPECT_TRUE(stored::Get(&store, keys::Shad));
  stored::Set(&store, keys::Shad, false);
  // The fallback 7 tells a stored 0 from a missing key: had Set(false) removed the key, this would
  // read 7.
  EXPECT_EQ(store.GetInt("Shad", 7), 0);
  EXPECT_FALSE(stored::Get(&store, keys::Shad));
}

}  // namespace
}  // namespace yw
