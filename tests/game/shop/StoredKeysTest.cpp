/*
 * Pins down the text of the keys under which progress is stored and the behaviour of the helpers
 * that read them. Numbered keys are built by joining a kind, a field and a number, while fixed
 * keys are constants compared letter by letter. The helpers take a store pointer that may be null
 * and fall back to defaults, so callers need no check of their own.
 */
#include "game/shop/StoredKeys.h"

#include <gtest/gtest.h>

#include "platform/store/SettingsStore.h"

namespace yw {
namespace {

TEST(StoredKeys, PrefixKeysAppendTheNumberWithoutSeparatorOrLeadingZeros) {
  EXPECT_EQ(keys::Bl(0), "bl0");
  EXPECT_EQ(keys::Bl(13), "bl13");
  EXPECT_EQ(keys::Gird(12), "Gird12");
  EXPECT_EQ(keys::CountFlo(4), "countFlo4");
  // The parts join as kind, field, number: "Ba1" + "rotY" + 0. A kind may itself end in a digit,
  // as "Boch2" does; the field's letters keep that digit apart from the object's number.
  EXPECT_EQ(keys::Object(keys::KindBatut1, keys::FieldRotY, 0), "Ba1rotY0");
  EXPECT_EQ(keys::Object(keys::KindBochka, keys::FieldPosZ, 3), "Boch2posZ3");
  EXPECT_EQ(keys::Object(keys::KindFlower(4), keys::FieldTm, 1), "Flo4Tm1");
  EXPECT_EQ(keys::Object(keys::KindSwing, keys::FieldPosX, 0), "SWposX0");
}

// The key texts are the store's file format: a changed letter loses the
// player's progress, so every fixed text is checked as it is stored.
TEST(StoredKeys, FixedKeysAreSpelledExactlyAsStored) {
  const std::pair<const char*, const char*> texts[] = {
      {keys::Money, "Money"},
      {keys::Level, "Level"},
      {keys::LastScore, "LastScore"},
      {keys::Score, "Score"},
      {keys::Tut, "tut"},
      {keys::Shad, "Shad"},
      {keys::Mus, "Mus"},
      {keys::Soun, "Soun"},
      {keys::Lop, "Lop"},
      {keys::Lei, "Lei"},
      {keys::YesSave, "YesSave"},
      {keys::PosX, "posX"},
      {keys::PosY, "posY"},
      {keys::PosZ, "posZ"},
      {keys::RotX, "rotX"},
      {keys::RotY, "rotY"},
      {keys::RotZ, "rotZ"},
      {keys::CountSwing, "CountSwing"},
      {keys::CountBa1, "countBa1"},
      {keys::CountBa2, "countBa2"},
      {keys::CountEa2, "countEa2"},
      {keys::CountBoch2, "countBoch2"},
      {keys::KindSwing, "SW"},
      {keys::KindBatut1, "Ba1"},
      {keys::KindBatut2, "Ba2"},
      {keys::KindEarth, "Ea2"},
      {keys::KindBochka, "Boch2"},
      {keys::HasBeenShowChestPanel, "HasBeenShowChestPanel"},
      {keys::LevelName, "LevelName"},
  };
  // Compares the characters, since comparing the pointers would say nothing about the text.
  for (const auto& [key, text] : texts) EXPECT_STREQ(key, text);
  // Flower kinds count from 1 up to and including kFlowerKinds, unlike object numbers, which start
  // at 0.
  for (int kind = 1; kind <= keys::kFlowerKinds; ++kind) {
    EXPECT_EQ(keys::CountFlo(kind), "countFlo" + std::to_string(kind));
    EXPECT_EQ(keys::KindFlower(kind), "Flo" + std::to_string(kind));
  }
  EXPECT_EQ(keys::Object(keys::KindEarth, keys::FieldPosY, 10), "Ea2posY10");
  EXPECT_EQ(keys::Gird(0), "Gird0");
}

TEST(StoredKeys, ReadersGiveTheDefaultsForAbsentKeysAndForNoStore) {
  SettingsStore store;
  EXPECT_EQ(stored::Int(&store, keys::Money), 0);
  EXPECT_EQ(stored::Float(&store, keys::PosX), 0.0f);
  // An absent level name gives a usable scene name instead of an empty text.
  EXPECT_EQ(stored::LevelName(&store), "GameScene");
  EXPECT_FALSE(stored::TutorialOver(&store));
  EXPECT_EQ(stored::LevelName(nullptr), "GameScene");
  EXPECT_EQ(stored::Int(nullptr, keys::Money), 0);
  stored::SetInt(nullptr, keys::Money, 5);  // dropped, not a crash

  store.SetString(keys::LevelName, "DemoGamePlay");
  stored::SetInt(&store, keys::Tut, 1);
  // Stored as 2 to tell a count from a flag: it reads back as a number, but Flag gives false for
  // it.
  stored::SetInt(&store, keys::CountSwing, 2);
  EXPECT_EQ(stored::LevelName(&store), "DemoGamePlay");
  EXPECT_TRUE(stored::TutorialOver(&store));
  EXPECT_TRUE(stored::Flag(&store, keys::Tut));
  EXPECT_FALSE(stored::Flag(&store, keys::CountSwing));  // a flag is 1, not any value
  EXPECT_EQ(store.GetInt("CountSwing"), 2);
  EXPECT_FALSE(store.HasKey("countSwing"));  // keys are case-sensitive
}

}  // namespace
}  // namespace yw
