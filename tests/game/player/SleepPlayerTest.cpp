/*
 * Checks how score, money and tiredness turn into levels, texts, walking speed and stored values
 * as frames pass. The fixture tests write fields or store entries, run a few frames and read back
 * the result; part of the display is drawn before the frame's own changes, so some results are
 * expected a frame late. The level table tests need no fixture: one calls the table check
 * directly, the other loads small scene files through its own engine.
 */
#include "game/player/SleepPlayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/GameTypes.h"
#include "platform/scenefile/SceneFile.h"
#include "tests/game/player/ProgressionFixture.h"

namespace yw {
namespace {

using SleepPlayerTest = ProgressionTest;

TEST_F(SleepPlayerTest, FirstStartShowsLevelOneAnEmptyBarAndNoMoney) {
  Frames(1);
  EXPECT_EQ(levelText->text, "1");
  EXPECT_EQ(moneyText->text, "0");
  EXPECT_EQ(moneyText2->text, "0");
  EXPECT_EQ(storedMoney0->text, "0");
  EXPECT_EQ(scoreText->text, "0/20");
  EXPECT_EQ(progress->fillAmount, 0);
  EXPECT_EQ(sp->Level, 0);
  EXPECT_FALSE(store.HasKey(keys::Score.name));  // 0 equals the absent value: nothing written
}

// The values are written after the scene is built but before its first frame, which is when they
// are read. Level counts finished levels from 0, so a stored 1 is shown as "2".
TEST_F(SleepPlayerTest, StartLoadsLevelScoreAndMoneyFromTheStore) {
  store.SetInt(keys::Level.name, 1);
  store.SetInt(keys::LastScore.name, 20);
  store.SetInt(keys::Score.name, 35);
  store.SetInt(keys::Money.name, 120);
  Frames(1);
  EXPECT_EQ(sp->Level, 1);
  EXPECT_EQ(sp->LastScore, 20);
  EXPECT_EQ(sp->Score, 35);
  EXPECT_EQ(sp->Money, 120);
  EXPECT_EQ(levelText->text, "2");
  EXPECT_EQ(scoreText->text, "35/50");
  EXPECT_FLOAT_EQ(progress->fillAmount, 0.5f);  // halfway from 20 to 50
}

// Three thresholds give the levels 0 to 3, where 3 means the whole table is done, so a stored 7
// becomes 3 and -2 becomes 0. At level 3 there is no next threshold, and the text shows the last
// one on both sides.
TEST_F(SleepPlayerTest, AStoredLevelOutsideTheTableIsKeptInsideWithALogLine) {
  store.SetInt(keys::Level.name, 7);
  Frames(1);
  EXPECT_EQ(sp->Level, 3);
  EXPECT_TRUE(Log::Contains("stored \"Level\" 7 is outside 0..3"));
  EXPECT_EQ(scoreText->text, "90/90");

  Restart();
  store.SetInt(keys::Level.name, -2);
  Frames(1);
  EXPECT_EQ(sp->Level, 0);
  EXPECT_EQ(scoreText->text, "0/20");
}

TEST_F(SleepPlayerTest, ScoreExactlyAtTheThresholdCompletesTheLevelThatFrame) {
  Frames(1);
  sp->Score = 19;
  Frames(1);
  EXPECT_EQ(sp->Level, 0);
  EXPECT_EQ(scoreText->text, "19/20");
  EXPECT_FLOAT_EQ(progress->fillAmount, 0.95f);

  // 20 meets the threshold, so LevelsMoney[0] pays 100, LastScore moves up to 20 and the bar
  // restarts at (20 - 20) / (50 - 20) = 0.
  sp->Score = 20;
  Frames(1);
  EXPECT_EQ(sp->Level, 1);
  EXPECT_EQ(sp->Money, 100);
  EXPECT_EQ(sp->LastScore, 20);
  EXPECT_EQ(store.GetInt(keys::Money.name), 100);
  EXPECT_EQ(store.GetInt(keys::LastScore.name), 20);
  EXPECT_EQ(store.GetInt(keys::Level.name), 1);
  EXPECT_EQ(store.GetInt(keys::Score.name), 20);
  EXPECT_EQ(scoreText->text, "20/50");
  EXPECT_EQ(progress->fillAmount, 0);
  // The level text is drawn before the completion, so it follows a frame later;
  // the stored money texts show the new total at once.
  EXPECT_EQ(levelText->text, "1");
  EXPECT_EQ(storedMoney2->text, "100");
  Frames(1);
  EXPECT_EQ(levelText->text, "2");
  EXPECT_EQ(moneyText->text, "100");
}

// 60 is past both 20 and 50, yet a frame finishes one level at most: the first pays 100, the
// second 150, and in the third 60 is below 90, so nothing more is paid.
TEST_F(SleepPlayerTest, PassingTwoThresholdsCompletesOneLevelPerFrame) {
  Frames(1);
  sp->Score = 60;
  Frames(1);
  EXPECT_EQ(sp->Level, 1);
  EXPECT_EQ(sp->Money, 100);
  Frames(1);
  EXPECT_EQ(sp->Level, 2);
  EXPECT_EQ(sp->Money, 250);
  EXPECT_EQ(scoreText->text, "60/90");
  EXPECT_FLOAT_EQ(progress->fillAmount, 0.25f);  // (60 - 50) / (90 - 50)
  Frames(1);
  EXPECT_EQ(sp->Level, 2);
  EXPECT_EQ(sp->Money, 250);
}

TEST_F(SleepPlayerTest, AfterTheLastLevelTheBarIsFullAndNoMoreMoneyIsPaid) {
  Frames(1);
  sp->Score = 95;
  // One frame for each of the thresholds 20, 50 and 90, paying 100 + 150 + 200 = 450.
  Frames(3);
  EXPECT_EQ(sp->Level, 3);
  EXPECT_EQ(sp->Money, 450);
  EXPECT_EQ(progress->fillAmount, 1);
  EXPECT_EQ(scoreText->text, "90/90");
  sp->Score = 500;
  Frames(2);
  EXPECT_EQ(sp->Level, 3);
  EXPECT_EQ(sp->Money, 450);
  EXPECT_EQ(scoreText->text, "90/90");
  EXPECT_EQ(store.GetInt(keys::Score.name), 500);
}

// moneyText draws the Money field, while the three stored texts read the store. Code that changes
// Money must also store it, or the two kinds of text disagree.
TEST_F(SleepPlayerTest, MoneyTextsFromTheStoreChangeOnlyOnceTheTotalIsStored) {
  Frames(1);
  sp->Money = 40;  // changed in place, not stored
  Frames(1);
  EXPECT_EQ(moneyText->text, "40");
  EXPECT_EQ(storedMoney0->text, "0");
  store.SetInt(keys::Money.name, 40);
  Frames(1);
  EXPECT_EQ(storedMoney0->text, "40");
  EXPECT_EQ(storedMoney1->text, "40");
  EXPECT_EQ(storedMoney2->text, "40");
}

// Up to 50 the speed is 3. Above it the expected values follow 3 - 0.015 * Sleep, so the speed
// drops at once to about 2.25, then to 3 - 1.05 = 1.95 at 70 and 1.5 at 100. Without the lower
// limit the same formula would give 0 at 200 and -0.9 at 260.
TEST_F(SleepPlayerTest, WalkSpeedAndFatigueBarFollowSleep) {
  struct Case {
    float sleep;
    float speed;
  };
  for (Case c : {Case{0, 3}, Case{50, 3}, Case{50.01f, 2.24985f}, Case{70, 1.95f}, Case{100, 1.5f},
                 // Past a full bar the walk stays at the crawl: it never stops or
                 // turns backwards however tired the player gets.
                 Case{130, 1.5f}, Case{200, 1.5f}, Case{260, 1.5f}}) {
    sp->Sleep = c.sleep;
    Frames(1);
    EXPECT_NEAR(fpc->walkSpeed, c.speed, 1e-4) << "Sleep " << c.sleep;
    EXPECT_FLOAT_EQ(fatigue->fillAmount, c.sleep > 100 ? 1 : c.sleep / 100) << "Sleep " << c.sleep;
  }
}

// Sleep falls by 11 a second, so 35 lasts 35 / 11 = 3.18 s, about 191 frames of 1/60 s.
TEST_F(SleepPlayerTest, SleepingFromThirtyFiveWakesAfterAboutThreePointTwoSeconds) {
  Frames(1);
  sp->Sleep = 35;
  sp->GoSleep = true;
  const float dt = 1.0f / 60;
  int frames = 0;
  // The frame limit makes a player who does not wake fail the test instead of hanging it.
  while (sp->GoSleep && frames < 1000) {
    Frames(1, dt);
    ++frames;
  }
  EXPECT_FALSE(sp->GoSleep);
  EXPECT_LE(sp->Sleep, 0);
  // The last step may pass zero, but by less than one frame's worth: 11 / 60 = 0.18.
  EXPECT_GT(sp->Sleep, -11 * dt);
  EXPECT_NEAR(frames * dt, 35.0f / 11, 2 * dt);
  EXPECT_EQ(fpc->walkSpeed, 3);
}

TEST_F(SleepPlayerTest, FatigueDoesNotFallWhileAwake) {
  sp->Sleep = 35;
  Frames(30);
  EXPECT_EQ(sp->Sleep, 35);
}

// Going to bed rested: nothing to sleep off, so the player wakes at once and
// the fatigue of the next day's work stays.
TEST_F(SleepPlayerTest, GoingToBedRestedWakesAtOnceAndLaterWorkStillTires) {
  Frames(1);
  for (float rested : {0.0f, -0.1f}) {
    sp->Sleep = rested;
    sp->GoSleep = true;
    Frames(1);
    EXPECT_FALSE(sp->GoSleep) << "Sleep " << rested;
    EXPECT_EQ(sp->Sleep, rested);
  }
  // The loop left Sleep at -0.1, so adding 2 gives 1.9. Had GoSleep stayed set, the next thirty
  // frames would have slept that off again.
  sp->AddSleep(2);  // a bush trimmed after waking
  Frames(30);
  EXPECT_FLOAT_EQ(sp->Sleep, 1.9f);
}

// The limit is tested before adding: 99 is below 100, so the 5 is added in full; the next call
// finds 104 and sets 100 instead.
TEST_F(SleepPlayerTest, AddSleepAddsBelowAHundredAndHoldsAtAHundred) {
  sp->Sleep = 99;
  sp->AddSleep(5);
  EXPECT_EQ(sp->Sleep, 104);  // the last step may pass 100
  sp->AddSleep(5);
  EXPECT_EQ(sp->Sleep, 100);
  sp->AddSleep(5);
  EXPECT_EQ(sp->Sleep, 100);
}

TEST_F(SleepPlayerTest, ShopBadgeAndPromptsFollowTheLevelSeen) {
  Frames(1);
  struct Case {
    int num;
    const char* text;
    int prompt;  // -1: none
  };
  // SetNumLevel takes the level as the player sees it, one more than the Level field. Levels 2 and
  // 5 also open tutorial pages 10 and 11; 3 and 4 just set the badge.
  for (Case c : {Case{2, "2", 10}, Case{3, "1", -1}, Case{4, "2", -1}, Case{5, "6", 11}}) {
    // Reset before the call, so that a badge left over from the previous level cannot pass for a
    // new one.
    badge->SetShown(false);
    shopInfo->TextNum->text = "x";
    sp->SetNumLevel(c.num);
    EXPECT_EQ(shopInfo->TextNum->text, c.text) << "level " << c.num;
    EXPECT_TRUE(badge->shownSelf()) << "level " << c.num;
    if (c.prompt >= 0) {
      EXPECT_TRUE(PageShown(c.prompt)) << "level " << c.num;
    }
  }
  EXPECT_FALSE(PageShown(12));
  for (int other : {1, 6, 7}) {
    badge->SetShown(false);
    shopInfo->TextNum->text = "x";
    sp->SetNumLevel(other);
    EXPECT_EQ(shopInfo->TextNum->text, "x") << "level " << other;
    EXPECT_FALSE(badge->shownSelf()) << "level " << other;
  }
}

TEST_F(SleepPlayerTest, ReachingLevelTwoOpensItsPromptOnceAndNotAfterTheTutorial) {
  Frames(1);
  training->CloseTutor();  // the welcome page
  sp->Score = 20;
  Frames(1);
  EXPECT_TRUE(PageShown(10));
  EXPECT_EQ(store.GetInt(keys::Bl(10).name), 1);
  training->CloseTutor();
  sp->SetNumLevel(2);
  EXPECT_FALSE(PageShown(10));  // shown once only

  store.SetInt(keys::Tut.name, 1);
  sp->SetNumLevel(5);
  EXPECT_FALSE(PageShown(11));
  EXPECT_FALSE(store.HasKey(keys::Bl(11).name));
  EXPECT_EQ(shopInfo->TextNum->text, "6");  // the badge does not depend on the tutorial
}

TEST_F(SleepPlayerTest, APromptWithNoTutorialOnThePlayerIsLoggedAndTheBadgeStillSet) {
  Frames(1);
  // The training pointer must not be used from here on, which rules out PageShown too, as it goes
  // through that pointer.
  engine.Destroy(training);
  sp->SetNumLevel(5);
  EXPECT_EQ(shopInfo->TextNum->text, "6");
  EXPECT_TRUE(badge->shownSelf());
  EXPECT_TRUE(
      Log::Contains("tutorial prompt 11 not shown: no Training on an object named \"Player\""));
}

TEST_F(SleepPlayerTest, HoldingTheMowerMovesToTheMowingViewAndReleasingSetsItDown) {
  Frames(1);
  mowerCollider->SetEnabled(false);  // taken: the mower rides on its mount
  mower->SetParent(mount, false);
  mower->SetLocalPosition(Vec3(0));
  // The view shifts by at most 1 unit a frame: the body needs three frames (-1, -2, -2.509) and
  // the mount's 2.282 also three, so four are enough to reach the end.
  Frames(4);
  EXPECT_TRUE(sp->Sbros);
  EXPECT_FLOAT_EQ(look->lookSensitivity, 0.9f);
  EXPECT_EQ(body->localPosition(), Vec3(0, 0, -2.509f));
  EXPECT_EQ(mount->localPosition(), Vec3(0.01399765f, -1.11f, 0));
  EXPECT_FLOAT_EQ(characterBody->center.z, -2.509f);
  EXPECT_FLOAT_EQ(characterBody->center.y, 0.9f);

  mower->SetParent(nullptr, true);  // released where it stands
  mowerCollider->SetEnabled(true);
  Frames(1);
  EXPECT_FLOAT_EQ(look->lookSensitivity, 2);
  // At most 1 unit per frame: -2.509 + 1, computed in single precision.
  EXPECT_NEAR(glm::distance(body->localPosition(), Vec3(0, 0, -1.509f)), 0, 1e-6);
  EXPECT_NEAR(glm::distance(mower->position(), mount->position()), 0, 1e-5);
  // The way back takes three frames as well. Until the set-down ends the released mower is kept at
  // the mount, which is itself moving, so the two positions are compared again after the shift.
  Frames(3);
  EXPECT_EQ(body->localPosition(), Vec3(0));
  EXPECT_EQ(mount->localPosition(), Vec3(0.01399765f, -1.11f, 2.282001f));
  EXPECT_NEAR(glm::distance(mower->position(), mount->position()), 0, 1e-5);
  EXPECT_TRUE(sp->Sbros);
  // 1 + 3 + 40 = 44 frames since the release, about 0.73 s and so just past 0.7 s. After the first
  // four, 0.07 s, Sbros was still set.
  Frames(40);  // 0.7 s of set-down in all
  EXPECT_FALSE(sp->Sbros);
  EXPECT_EQ(sp->tm, 0);
  const Vec3 restingAt = mower->position();
  mower->SetPosition(restingAt + Vec3(1, 0, 0));  // after the set-down the mower is left alone
  Frames(2);
  EXPECT_EQ(mower->position(), restingAt + Vec3(1, 0, 0));
}

TEST_F(SleepPlayerTest, AFinishedRewardedVideoPaysAHundredAndTheOthersOnlyLog) {
  Frames(1);
  sp->Money = 30;
  // The reward is a fixed 100 and not the 5.0 passed in, so 30 becomes 130, and the new total is
  // stored in the same call.
  sp->onRewardedVideoFinished(5.0, "coins");
  EXPECT_EQ(sp->Money, 130);
  EXPECT_EQ(store.GetInt(keys::Money.name), 130);
  sp->onRewardedVideoLoaded(true);
  sp->onRewardedVideoFailedToLoad();
  sp->onRewardedVideoShown();
  sp->onRewardedVideoClosed(true);
  sp->onRewardedVideoExpired();
  for (const char* line :
       {"Video loaded", "Video failed", "Video shown", "Video closed", "Video expired"})
    EXPECT_TRUE(Log::Contains(line)) << line;
  EXPECT_EQ(sp->Money, 130);
}

// A playable table has at least one threshold, starts above 0, rises strictly and has a payment
// for each threshold. Spare payments are allowed: two thresholds with three payments pass.
TEST(SleepPlayerLevelTable, RefusesTablesThatCannotBePlayed) {
  struct Case {
    std::vector<int> scores, money;
    const char* error;  // "" when the table is fine
  };
  const Case cases[] = {
      {{20, 50, 90}, {100, 150, 200}, ""},
      {{20, 50}, {100, 150, 200}, ""},
      {{}, {}, "ScoresLevel: the level table needs at least one threshold"},
      {{20, 20, 90}, {1, 2, 3}, "ScoresLevel: entry 1 (20) must be greater than entry 0 (20)"},
      {{20, 10}, {1, 2}, "ScoresLevel: entry 1 (10) must be greater than entry 0 (20)"},
      {{0, 10}, {1, 2}, "ScoresLevel: entry 0 (0) must be greater than 0"},
      {{20, 50, 90}, {100, 150}, "LevelsMoney: has 2 entries, ScoresLevel has 3"},
  };
  for (const auto& c : cases) {
    const std::string e = SleepPlayer::CheckLevelTable(c.scores, c.money);
    // rfind with position 0 can match at the start alone, so an error must begin with the expected
    // words but may say more after them.
    if (*c.error == 0)
      EXPECT_EQ(e, "");
    else
      EXPECT_EQ(e.rfind(c.error, 0), 0u) << e;
  }
}

// A scene file whose level table cannot be played is refused at load, and the
// error names the file, the player object and the field.
TEST(SleepPlayerLevelTable, ASceneWithAnUnplayableTableIsRefusedNamingTheField) {
  Log::SetEcho(false);
  const auto dir = std::filesystem::temp_directory_path() /
                   ("yw_sleepplayer_table_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  SceneFileLoader loader(dir.string());
  Engine engine;
  RegisterAllTypes(engine.registry());
  engine.SetSceneLoader(&loader);

  // Writes a scene around the given table text and loads it. The result is "" on success and the
  // last log line on failure; "?" marks a failure that logged nothing, which matches none of the
  // expected errors.
  auto load = [&](const std::string& table) -> std::string {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadScene reads it.
    std::ofstream(dir / "scenes" / "T.json") << R"({"objects": [
      {"name": "Hud", "children": [
        {"name": "Level", "components": [{"type": "Text"}]},
        {"name": "Money", "components": [{"type": "Text"}]},
        {"name": "Score", "components": [{"type": "Text"}]},
        {"name": "Progress", "components": [{"type": "FillImage"}]},
        {"name": "Fatigue", "components": [{"type": "FillImage"}]}]},
      {"name": "Player", "children": [{"name": "Body"}], "components": [
        {"type": "CharacterBody"}, {"type": "FirstPersonController"}, {"type": "MouseLook"},
        {"type": "SleepPlayer", )" + table + R"(,
         "TextLevel": "Hud/Level", "TextMoney": "Hud/Money", "TextScore": "Hud/Score",
         "ImageFullScore": "Hud/Progress", "ImageFullSleep": "Hud/Fatigue",
         "firstPersonController": "Player", "cameraLook": "Player",
         "characterController": "Player", "PlayerChild": "Player/Body"}]}]})";
    // Without these two steps the previous case could leave its log line or its SleepPlayer
    // behind, and the checks below would judge the wrong load.
    Log::ClearHistory();
    engine.Clear();
    if (engine.LoadScene("T")) return "";
    return Log::History().empty() ? "?" : Log::History().back();
  };

  struct Case {
    const char* table;
    const char* error;  // "" when the scene loads
  };
  const Case cases[] = {
      {R"("ScoresLevel": [20, 50], "LevelsMoney": [100, 150])", ""},
      {R"("ScoresLevel": [], "LevelsMoney": [100])",
       "Player: SleepPlayer.ScoresLevel: the level table needs at least one threshold"},
      {R"("LevelsMoney": [100])", "Player: SleepPlayer.ScoresLevel:"},  // absent is empty
      {R"("ScoresLevel": [20, 50, 90], "LevelsMoney": [100, 150])",
       "Player: SleepPlayer.LevelsMoney: has 2 entries, ScoresLevel has 3"},
      {R"("ScoresLevel": [20, 20], "LevelsMoney": [1, 2])",
       "Player: SleepPlayer.ScoresLevel: entry 1 (20) must be greater than entry 0 (20)"},
      {R"("ScoresLevel": [50, 20], "LevelsMoney": [1, 2])",
       "Player: SleepPlayer.ScoresLevel: entry 1 (20) must be greater than entry 0 (50)"},
  };
  for (const auto& c : cases) {
    const std::string e = load(c.table);
    if (*c.error == 0) {
      EXPECT_EQ(e, "") << c.table;
      EXPECT_NE(engine.FindComponent<SleepPlayer>(), nullptr);
    } else {
      EXPECT_NE(e.find(c.error), std::string::npos) << c.table << "\n  got: " << e;
      EXPECT_NE(e.find("T.json"), std::string::npos) << e;
      EXPECT_EQ(engine.FindComponent<SleepPlayer>(), nullptr) << "nothing half-loaded runs";
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace yw
