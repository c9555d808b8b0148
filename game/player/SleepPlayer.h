#pragma once
// Progression on the player object: score, level, money and fatigue. Every
// frame it completes a level when the score reaches the level's threshold
// (paying the level's money and setting the shop badge), draws the HUD texts
// and bars, slows the walk when tired, lets fatigue fall while asleep and
// moves the camera and the lawn mower between the walking and mowing views.
//
// Other components change Score, Sleep, GoSleep and Money in place; every
// change of Money is stored under "Money" in the same step.
#include <string>
#include <vector>

#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class Text;
class FillImage;
class ShopInfo;
class FirstPersonController;
class MouseLook;
class CharacterBody;
class BoxCollider;

class SleepPlayer : public Component {
 public:
  static constexpr const char* kTypeName = "SleepPlayer";
  static void Register(TypeRegistry& r);

  // --- Values ---------------------------------------------------------------
  int Score = 0;      // accumulated score
  int Level = 0;      // completed levels; the player sees Level + 1
  int LastScore = 0;  // threshold of the last completed level (low end of the bar)
  int Money = 0;
  float Sleep = 0;       // fatigue: 0 fresh, 70+ tired, bar full at 100; no upper bound
                         // (the walk slows above 50 down to a crawl of 1.5 at 100)
  bool GoSleep = false;  // asleep: fatigue falls at 11 per second
  bool Sbros = false;    // the released mower is being set down in front of the player
  float tm = 0;          // seconds spent in the set-down phase
  // Level table: entry i is the score that completes level i and the money it pays.
  // ScoresLevel is non-empty and rises strictly from 0; LevelsMoney is at least as long.
  std::vector<int> ScoresLevel;
  std::vector<int> LevelsMoney;

  // --- Scene references -----------------------------------------------------
  Handle<Text> TextLevel;                              // Level + 1
  Handle<Text> TextMoney, TextMoney2;                  // Money
  Handle<Text> moneyText_0, moneyText_1, moneyText_2;  // the stored "Money"
  Handle<Text> TextScore;                              // "score/threshold"
  Handle<FillImage> ImageFullScore;                    // level progress, 0..1
  Handle<FillImage> ImageFullSleep;                    // Sleep / 100
  Handle<ShopInfo> shopInfo;  // its TextNum and ImagePush form the shop badge
  Handle<FirstPersonController> firstPersonController;  // walk speed set every frame
  Handle<MouseLook> cameraLook;                         // look sensitivity set every frame
  Handle<CharacterBody> characterController;            // its centre follows the camera child
  Handle<SceneObject> PlayerChild;                      // the camera and body child
  Handle<SceneObject> ParentKosilka;                    // the mower's mount point
  Handle<SceneObject> Kosilka;                          // the lawn mower
  Handle<BoxCollider> boxColliderKosilka;               // off exactly while the mower is held

  // --- Operations -----------------------------------------------------------
  // Sets the shop badge for the level the player now sees (and its prompt).
  void SetNumLevel(int num);
  // Adds fatigue below 100; at 100 or more it is held at 100.
  void AddSleep(float f);
  // Writes the stored "Money" into moneyText_0..2.
  void UpdateMoneyText();

  // Rewarded-video listener of the ad network. Nothing registers it; only a
  // finished video does anything beyond a log line (+100 money).
  void onRewardedVideoLoaded(bool isPrecache);
  void onRewardedVideoFailedToLoad();
  void onRewardedVideoShown();
  void onRewardedVideoClosed(bool finished);
  void onRewardedVideoFinished(double amount, std::string name);
  void onRewardedVideoExpired();

  // "" when the level table is usable, otherwise "Field: what is wrong".
  static std::string CheckLevelTable(const std::vector<int>& scores, const std::vector<int>& money);

  void Start() override;
  void Update() override;

 private:
  Vec3 BodyBackClear(const Vec3& wanted) const;
  void KeepHeldMowerClear();
  void SetMowerDown(SceneObject& mower, const SceneObject& mount);
};

}  // namespace yw
