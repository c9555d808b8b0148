// What the crosshair counts as usable, and what the take button says.
#include "game/player/HudFeedback.h"

#include <gtest/gtest.h>

namespace yw {
namespace {

TEST(HudFeedback, UsableFollowsWhatTheHandsAndFatigueAllow) {
  struct Case {
    const char* tag;
    const char* hand;
    bool tired, riding, usable;
  } cases[] = {
      {"Grabli", "None", false, false, true},      // take the rake
      {"Grabli", "Noznici", false, false, false},  // hands full
      {"Grabli", "Grabli", true, false, true},     // tired, it still goes back
      {"Grabli", "None", true, false, false},      // tired: nothing new
      {"Table", "Noznici", true, false, true},     // the scissors go back too
      {"Kosilka", "Kosilka", true, false, false},  // the mower is released, not put back
      {"Leika", "Leika", false, false, true},      {"Swing", "Noznici", false, false, true},
      {"Swing", "Meshok", false, false, false},    {"grass", "Noznici", false, false, true},
      {"grass", "Noznici", true, false, false},    {"grass", "None", false, false, false},
      {"Musorovoz", "Meshok", false, false, true}, {"Musorovoz", "None", false, false, false},
      {"Meshok", "None", false, true, false},  // nothing from the swing
      {"Untagged", "None", false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HudFeedback::Usable(c.tag, c.hand, c.tired, c.riding), c.usable)
        << c.tag << " with " << c.hand << (c.tired ? ", tired" : "")
        << (c.riding ? ", riding" : "");
}

TEST(HudFeedback, TheTakeButtonSaysPutBackForTheToolInHandAndRideForASwing) {
  EXPECT_STREQ(HudFeedback::TakeLabel("Table", "Noznici"), "PUT BACK (F)");
  EXPECT_STREQ(HudFeedback::TakeLabel("Grabli", "Grabli"), "PUT BACK (F)");
  EXPECT_STREQ(HudFeedback::TakeLabel("Grabli", "None"), "TAKE (F)");
  EXPECT_STREQ(HudFeedback::TakeLabel("Meshok", "None"), "TAKE (F)");
  EXPECT_STREQ(HudFeedback::TakeLabel("Swing", "Noznici"), "RIDE (F)");
  EXPECT_STREQ(HudFeedback::TakeLabel("", "None"), "TAKE (F)");
}

}  // namespace
}  // namespace yw
