/*
 * Builds a player scene in code and steps it frame by frame, so tests can set fields or stored
 * values, run frames and read back texts, bars and positions. Build creates the objects and wires
 * them together; SleepPlayer takes its saved level, score and money from the store in the first
 * frame, not in Build, so a test can still write them after SetUp. Restart replaces the scene but
 * leaves the store as it was, which is how values that outlive a scene get tested.
 */
#pragma once
// A small player built in code: SleepPlayer with its HUD texts and bars, the
// first-person kit, the shop badge, the tutorial with its fourteen pages and
// a lawn mower with its box collider. Level table 20 / 50 / 90.
#include <gtest/gtest.h>

#include <string>

#include "game/StoredKeys.h"
#include "game/player/Player.h"
#include "game/player/SleepPlayer.h"
#include "game/player/Training.h"
#include "game/shop/ShopInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace yw {

class ProgressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearHistory();
    engine.SetService<SettingsStore>(&store);
    Build();
  }

  // Builds the player; called again to start a fresh scene on the same store.
  void Build() {
    player = engine.CreateObject("Player");
    body = engine.CreateObject("Body", player);
    mount = engine.CreateObject("ParentKosilka", body);
    mount->SetLocalPosition(Vec3(0.01399765f, -1.11f, 2.282001f));
    fpc = player->AddComponent<FirstPersonController>();
    look = player->AddComponent<MouseLook>();
    characterBody = player->AddComponent<CharacterBody>();

    auto text = [&](const char* name) { return engine.CreateObject(name)->AddComponent<Text>(); };
    levelText = text("LevelText");
    moneyText = text("MoneyText");
    moneyText2 = text("MoneyText2");
    storedMoney0 = text("StoredMoney0");
    storedMoney1 = text("StoredMoney1");
    storedMoney2 = text("StoredMoney2");
    scoreText = text("ScoreText");
    progress = engine.CreateObject("ProgressBar")->AddComponent<FillImage>();
    fatigue = engine.CreateObject("FatigueBar")->AddComponent<FillImage>();

    SceneObject* shopButton = engine.CreateObject("ShopButton");
    badge = engine.CreateObject("Badge", shopButton);
    badge->SetShown(false);
    shopInfo = shopButton->AddComponent<ShopInfo>();
    shopInfo->ImagePush = badge;
    shopInfo->TextNum = engine.CreateObject("BadgeNum", badge)->AddComponent<Text>();
    shopInfo->TextNum->text = "";

    mower = engine.CreateObject("Kosilka");
    mower->SetPosition(Vec3(5, 0, 5));
    mowerCollider = mower->AddComponent<BoxCollider>();

    panel = engine.CreateObject("Panel");
    panel->SetShown(false);
    training = player->AddComponent<Training>();
    training->ParentTraining = panel;
    // Page i must end up at index i, because pages are addressed by number. They start hidden, so
    // a shown page was opened by the code under test.
    for (int i = 0; i < keys::kTutorPages; ++i) {
      SceneObject* page = engine.CreateObject("Page" + std::to_string(i), panel);
      page->SetShown(false);
      training->Tutors.push_back(page);
    }

    // Added after the objects it refers to, and its fields are filled before the first frame. The
    // thresholds are totals, not steps: the levels run from 0 to 20, 20 to 50 and 50 to 90, and
    // finishing them pays 100, 150 and 200, 450 in all.
    sp = player->AddComponent<SleepPlayer>();
    sp->ScoresLevel = {20, 50, 90};
    sp->LevelsMoney = {100, 150, 200};
    sp->TextLevel = levelText;
    sp->TextMoney = moneyText;
    sp->TextMoney2 = moneyText2;
    sp->moneyText_0 = storedMoney0;
    sp->moneyText_1 = storedMoney1;
    sp->moneyText_2 = storedMoney2;
    sp->TextScore = scoreText;
    sp->ImageFullScore = progress;
    sp->ImageFullSleep = fatigue;
    sp->shopInfo = shopInfo;
    sp->firstPersonController = fpc;
    sp->cameraLook = look;
    sp->characterController = characterBody;
    sp->PlayerChild = body;
    sp->ParentKosilka = mount;
    sp->Kosilka = mower;
    sp->boxColliderKosilka = mowerCollider;
  }

  // Removes the scene (as a scene change would) and builds it again.
  void Restart() {
    // Build gives the fixture's scene pointers new values; a pointer that a test copied before
    // this call must not be used after it.
    engine.Clear();
    Build();
  }

  void Frames(int n, float dt = 1.0f / 60) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }
  // n is not checked and must be from 0 to one below the number of pages.
  bool PageShown(int n) { return training->Tutors[static_cast<size_t>(n)]->shownSelf(); }

  // Declared before the engine, which is given its address: members are destroyed in reverse
  // order, so the store outlives the engine.
  SettingsStore store;
  Engine engine;
  SceneObject *player = nullptr, *body = nullptr, *mount = nullptr, *mower = nullptr;
  SceneObject *badge = nullptr, *panel = nullptr;
  FirstPersonController* fpc = nullptr;
  MouseLook* look = nullptr;
  CharacterBody* characterBody = nullptr;
  Text *levelText = nullptr, *moneyText = nullptr, *moneyText2 = nullptr;
  Text *storedMoney0 = nullptr, *storedMoney1 = nullptr, *storedMoney2 = nullptr;
  Text* scoreText = nullptr;
  FillImage *progress = nullptr, *fatigue = nullptr;
  ShopInfo* shopInfo = nullptr;
  BoxCollider* mowerCollider = nullptr;
  Training* training = nullptr;
  SleepPlayer* sp = nullptr;
};

}  // namespace yw
