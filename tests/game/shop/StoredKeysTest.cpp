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
  EXPECT_EQ(keys::Object(keys::KindBatut1, keys::FieldRotY, 0), "Ba1rotY0");
  EXPECT_EQ(keys::Object(keys::KindBochka, keys::FieldPosZ, 3), "Boch2posZ3");
  EXPECT_EQ(keys::Object(keys::KindFlower(4), keys::FieldTm, 1), "Flo4Tm1");
  EXPECT_EQ(keys::Object(keys::KindSwing, keys::FieldPosX, 0), "SWposX0");
}

TEST(StoredKeys, ReadersGiveTheDefaultsForAbsentKeysAndForNoStore) {
  SettingsStore store;
  EXPECT_EQ(stored::Int(&store, keys::Money), 0);
  EXPECT_EQ(stored::Float(&store, keys::PosX), 0.0f);
  EXPECT_EQ(stored::LevelName(&store), "GameScene");
  EXPECT_FALSE(stored::TutorialOver(&store));
  EXPECT_EQ(stored::LevelName(nullptr), "GameScene");
  EXPECT_EQ(stored::Int(nullptr, keys::Money), 0);
  stored::SetInt(nullptr, keys::Money, 5);  // dropped, not a crash

  store.SetString(keys::LevelName, "DemoGamePlay");
  stored::SetInt(&store, keys::Tut, 1);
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
