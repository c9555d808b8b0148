// Trampoline reactions, with the trigger reports handed to Batut directly.
#include "game/player/Batut.h"

#include <gtest/gtest.h>

#include "game/player/ControllItems.h"
#include "platform/anim/AnimationPlayer.h"
#include "tests/game/player/ProgressionFixture.h"

namespace yw {
namespace {

// Hands Batut made-up trigger contacts and reads the results straight away, without running a
// frame in the tests. Batut answers through three things: the controller's jumpForce, which of the
// hands and scissors is shown, and the clip chosen on the hands. The order of Enter and Exit calls
// stands for the player's path over the trampoline.
class BatutTest : public ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    items = player->AddComponent<ControllItems>();
    batut = player->AddComponent<Batut>();
    batut->controllItems = items;
    batut->firstPersonController = fpc;
    batut->Noznici = engine.CreateObject("Scissors");
    batut->Hands = engine.CreateObject("Hands");
    batut->Hands->SetShown(false);
    auto* anim = batut->Hands->AddComponent<AnimationPlayer>();
    for (const char* n : {"HandsUp", "HandsDown"}) {
      // The clips carry only a name, as the tests look at which one is chosen and not at its
      // motion.
      AnimationClip c;
      c.name = n;
      anim->clips.push_back(c);
    }
    batut->AnimationHands = anim;
    for (const char* tag : {"TriggerBatut", "Tramplin", "Tramplin2", "TriggerHands"}) {
      // The tag doubles as object name and map key. Enter and Exit must use one of these four,
      // since looking up another key would insert a null object.
      SceneObject* v = engine.CreateObject(tag);
      v->SetTag(tag);
      volumes[tag] = v;
    }
  }
  void Enter(const char* tag) {
    TriggerContact c;
    c.other = volumes[tag];
    batut->OnTriggerEnter(c);
  }
  void Exit(const char* tag) {
    TriggerContact c;
    c.other = volumes[tag];
    batut->OnTriggerExit(c);
  }
  ControllItems* items = nullptr;
  Batut* batut = nullptr;
  std::map<std::string, SceneObject*> volumes;
};

TEST_F(BatutTest, BouncesClimbToEachTrampolinesLimitAndLeavingEndsWithFive) {
  Enter("TriggerBatut");
  for (int i = 0; i < 10; ++i) {
    Enter("Tramplin");
    Exit("Tramplin");
  }
  EXPECT_EQ(fpc->jumpForce, 9);
  // Exits alone raise the force here, so it is leaving the surface that counts. The limit is 9 on
  // the first trampoline and 13 on the second.
  for (int i = 0; i < 10; ++i) Exit("Tramplin2");
  EXPECT_EQ(fpc->jumpForce, 13);
  Exit("TriggerBatut");
  EXPECT_EQ(fpc->jumpForce, 5);
  // Put off the trampoline at once: the area's exit may come first.
  Enter("TriggerBatut");
  Exit("TriggerBatut");
  // This late exit must not add a bounce: outside the area the force stays at 5.
  Exit("Tramplin");
  EXPECT_EQ(fpc->jumpForce, 5);
}

TEST_F(BatutTest, BareHandsReplaceTheScissorsOnlyWithEmptyHandsOrTheScissors) {
  struct Case {
    const char* hand;
    bool handsOnIt, scissorsAfter;
  };
  const Case cases[] = {{"Noznici", true, true}, {"None", true, false}, {"Grabli", false, false}};
  for (const Case& c : cases) {
    items->InHands = c.hand;
    // The scissors are shown only when they are the held item, so the two settings agree as they
    // would in play.
    batut->Noznici->SetShown(std::string(c.hand) == "Noznici");
    batut->Hands->SetShown(false);
    Log::ClearHistory();
    Enter("TriggerBatut");
    EXPECT_EQ(batut->Hands->shownSelf(), c.handsOnIt) << c.hand;
    // On the trampoline the scissors are out of sight in all three cases; with the rake the bare
    // hands stay hidden too.
    EXPECT_FALSE(batut->Noznici->shownSelf()) << c.hand;
    EXPECT_EQ(Log::Contains("显示手"), c.handsOnIt) << c.hand;
    Exit("TriggerBatut");
    EXPECT_FALSE(batut->Hands->shownSelf()) << c.hand;
    EXPECT_EQ(batut->Noznici->shownSelf(), c.scissorsAfter) << c.hand;
    // The line is logged only when the hands were empty before. With the scissors, they come back
    // instead and nothing is logged.
    EXPECT_EQ(Log::Contains("把手隐藏了"), std::string(c.hand) == "None") << c.hand;
  }
}

TEST_F(BatutTest, TheHandsGoDownIntoTheZoneAndUpOutOfIt) {
  Enter("TriggerHands");
  // Entering picks the downward clip and starts it at once, before a frame has run.
  EXPECT_EQ(batut->AnimationHands->clip, "HandsDown");
  EXPECT_TRUE(batut->AnimationHands->IsPlaying());
  Exit("TriggerHands");
  EXPECT_EQ(batut->AnimationHands->clip, "HandsUp");
}

}  // namespace
}  // namespace yw
