/*
 * Checks when tutorial pages open, how a close hides them and what is remembered about them. A
 * page's stored mark is set when it opens, and that mark, kept across Restart, stops it from
 * opening a second time. The "tut" flag is separate: it holds back the welcome page at start, but
 * not OpenTutor.
 */
#include "game/player/Training.h"

#include <gtest/gtest.h>

#include "tests/game/player/ProgressionFixture.h"

namespace yw {
namespace {

using TrainingTest = ProgressionTest;

TEST_F(TrainingTest, FirstStartOpensTheWelcomePageOnceInTheInstallation) {
  Frames(1);
  EXPECT_TRUE(PageShown(0));
  EXPECT_TRUE(panel->shownSelf());
  EXPECT_EQ(store.GetInt(keys::Bl(0).name), 1);

  Restart();  // same store
  Frames(1);
  EXPECT_FALSE(PageShown(0));
  EXPECT_FALSE(panel->shownSelf());
}

TEST_F(TrainingTest, NothingOpensAtStartOnceTheTutorialIsOver) {
  store.SetInt(keys::Tut.name, 1);
  Frames(1);
  EXPECT_FALSE(PageShown(0));
  EXPECT_FALSE(panel->shownSelf());
  EXPECT_FALSE(store.HasKey(keys::Bl(0).name));
}

TEST_F(TrainingTest, PagesOpenedTogetherShareThePanelAndOneCloseHidesThem) {
  store.SetInt(keys::Tut.name, 1);  // OpenTutor itself does not look at "tut"
  Frames(1);
  training->OpenTutor(3);
  training->OpenTutor(5);
  EXPECT_TRUE(PageShown(3));
  EXPECT_TRUE(PageShown(5));
  EXPECT_TRUE(panel->shownSelf());
  training->CloseTutor();
  EXPECT_FALSE(PageShown(3));
  EXPECT_FALSE(PageShown(5));
  EXPECT_FALSE(panel->shownSelf());
  training->OpenTutor(3);  // each page once
  EXPECT_FALSE(PageShown(3));
  EXPECT_FALSE(panel->shownSelf());
}

TEST_F(TrainingTest, ClosingOnTheBagPageOpensTheNextOneAtOnce) {
  Frames(1);
  // The welcome page from the first frame is still open, so the close has pages 0 and 8 to hide;
  // as 8 is among them, page 9 opens in the same call and the panel stays shown.
  training->OpenTutor(8);
  training->CloseTutor();
  EXPECT_TRUE(PageShown(9));
  EXPECT_FALSE(PageShown(8));
  EXPECT_FALSE(PageShown(0));
  EXPECT_TRUE(panel->shownSelf());
  training->CloseTutor();
  for (int i = 0; i < keys::kTutorPages; ++i) EXPECT_FALSE(PageShown(i)) << "page " << i;
  EXPECT_FALSE(panel->shownSelf());
}

TEST_F(TrainingTest, ThePageAfterTheBagPageOpensEvenAfterTheTutorial) {
  Frames(1);
  training->OpenTutor(8);
  store.SetInt(keys::Tut.name, 1);
  training->CloseTutor();
  EXPECT_TRUE(PageShown(9));
}

TEST_F(TrainingTest, APageNumberOutsideThePagesIsLoggedAndIgnored) {
  Frames(1);
  // Hides the welcome page and its panel, so a panel shown at the end would have to come from one
  // of the refused numbers.
  training->CloseTutor();
  training->OpenTutor(14);
  training->OpenTutor(-1);
  EXPECT_TRUE(Log::Contains("Training: no tutorial page 14 (pages 0..13)"));
  EXPECT_TRUE(Log::Contains("Training: no tutorial page -1"));
  EXPECT_FALSE(panel->shownSelf());
  EXPECT_FALSE(store.HasKey("bl14"));
}

}  // namespace
}  // namespace yw
