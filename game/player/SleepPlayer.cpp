#include "game/player/SleepPlayer.h"

#include <algorithm>

#include "game/StoredKeys.h"
#include "game/player/Training.h"
#include "game/shop/ShopInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace yw {

namespace {

// Mowing and walking view: targets of the mower mount and the camera child.
constexpr float kMountSide = 0.01399765f;
constexpr float kMountDown = -1.11f;
constexpr float kMountSetDownForward = 2.282001f;
constexpr float kMowingCameraBack = -2.509f;
constexpr float kSetDownSeconds = 0.7f;
constexpr float kMaxMovePerFrame = 1;  // units per frame, not per second
constexpr float kWalkingSensitivity = 2;
constexpr float kMowingSensitivity = 0.9f;
// The held mower runs ahead of the body: a ball this wide at this height
// stands for it when it is kept out of walls, fences and whatever else is
// solid, its front this far ahead of its centre.
constexpr float kMowerProbeRadius = 0.3f;
constexpr float kMowerProbeHeight = 0.35f;
constexpr float kMowerFront = 0.46f;
constexpr float kMowerSkin = 0.02f;

constexpr float kWalkSpeed = 3;
constexpr float kSleepFull = 100;
constexpr float kTiredFrom = 50;  // above this fatigue the walk slows
constexpr float kSlowdownPerSleep = -0.015f;
// Fatigue has no upper bound, so the slowdown stops at the speed of a full
// fatigue bar: past 100 the line would reach 0 at 200 and walk the player
// backwards beyond it, and a very tired player must still reach the bed.
constexpr float kCrawlSpeed = kWalkSpeed + kSleepFull * kSlowdownPerSleep;  // 1.5
constexpr float kSleepFallPerSecond = -11;
constexpr int kVideoReward = 100;

// Walk speed for a fatigue: 3 up to 50, then 0.015 slower per point, never
// below the crawl.
float WalkSpeedFor(float sleep) {
  if (!(sleep > kTiredFrom)) return kWalkSpeed;
  return std::max(kCrawlSpeed, kWalkSpeed + sleep * kSlowdownPerSleep);
}

void SetText(const Handle<Text>& h, const std::string& s) {
  if (auto* t = h.get()) t->text = s;
}

void SetFill(const Handle<FillImage>& h, float f) {
  if (auto* img = h.get()) img->SetFill(f);
}

// How far the mower can travel from `from` along the level direction `dir`
// (unit length) before its front meets something solid, at most `distance`.
// Colliders on `self` (the player and what it carries) do not count.
float MowerFreeTravel(const PhysicsWorld& world, const SceneObject* self, Vec3 from,
                      const Vec3& dir, float distance) {
  from.y += kMowerProbeHeight;
  const float reach = distance + kMowerFront - kMowerProbeRadius;
  if (reach <= 0) return distance;
  SweepHit hit;
  if (!world.SweepCapsule(from, from + dir * reach, kMowerProbeRadius, 2 * kMowerProbeRadius, hit,
                          self))
    return distance;
  return glm::max(0.0f, hit.fraction * reach - (kMowerFront - kMowerProbeRadius) - kMowerSkin);
}

}  // namespace

void SleepPlayer::Register(TypeRegistry& r) {
  r.Add<SleepPlayer>()
      .Field("Score", &SleepPlayer::Score)
      .Field("Level", &SleepPlayer::Level)
      .Field("LastScore", &SleepPlayer::LastScore)
      .Field("Money", &SleepPlayer::Money)
      .Field("Sleep", &SleepPlayer::Sleep)
      .Field("GoSleep", &SleepPlayer::GoSleep)
      .Field("Sbros", &SleepPlayer::Sbros)
      .Field("tm", &SleepPlayer::tm)
      .Field("ScoresLevel", &SleepPlayer::ScoresLevel)
      .Field("LevelsMoney", &SleepPlayer::LevelsMoney)
      .Field("TextLevel", &SleepPlayer::TextLevel, Required)
      .Field("TextMoney", &SleepPlayer::TextMoney, Required)
      .Field("TextMoney2", &SleepPlayer::TextMoney2)
      .Field("moneyText_0", &SleepPlayer::moneyText_0)
      .Field("moneyText_1", &SleepPlayer::moneyText_1)
      .Field("moneyText_2", &SleepPlayer::moneyText_2)
      .Field("TextScore", &SleepPlayer::TextScore, Required)
      .Field("ImageFullScore", &SleepPlayer::ImageFullScore, Required)
      .Field("ImageFullSleep", &SleepPlayer::ImageFullSleep, Required)
      .Field("shopInfo", &SleepPlayer::shopInfo)
      .Field("firstPersonController", &SleepPlayer::firstPersonController, Required)
      .Field("cameraLook", &SleepPlayer::cameraLook, Required)
      .Field("characterController", &SleepPlayer::characterController, Required)
      .Field("PlayerChild", &SleepPlayer::PlayerChild, Required)
      .Field("ParentKosilka", &SleepPlayer::ParentKosilka)
      .Field("Kosilka", &SleepPlayer::Kosilka)
      .Field("boxColliderKosilka", &SleepPlayer::boxColliderKosilka)
      .Op("SetNumLevel", &SleepPlayer::SetNumLevel)
      .Op("AddSleep", &SleepPlayer::AddSleep)
      .Op("UpdateMoneyText", &SleepPlayer::UpdateMoneyText)
      .Op("onRewardedVideoLoaded", &SleepPlayer::onRewardedVideoLoaded)
      .Op("onRewardedVideoFailedToLoad", &SleepPlayer::onRewardedVideoFailedToLoad)
      .Op("onRewardedVideoShown", &SleepPlayer::onRewardedVideoShown)
      .Op("onRewardedVideoClosed", &SleepPlayer::onRewardedVideoClosed)
      .Op("onRewardedVideoFinished", &SleepPlayer::onRewardedVideoFinished)
      .Op("onRewardedVideoExpired", &SleepPlayer::onRewardedVideoExpired)
      .Validate([](const SleepPlayer& s) { return CheckLevelTable(s.ScoresLevel, s.LevelsMoney); });
}

std::string SleepPlayer::CheckLevelTable(const std::vector<int>& scores,
                                         const std::vector<int>& money) {
  if (scores.empty()) return "ScoresLevel: the level table needs at least one threshold";
  int previous = 0;  // the bar of the first level starts at score 0
  for (size_t i = 0; i < scores.size(); ++i) {
    if (scores[i] <= previous)
      return "ScoresLevel: entry " + std::to_string(i) + " (" + std::to_string(scores[i]) +
             ") must be greater than " +
             (i == 0 ? std::string("0")
                     : "entry " + std::to_string(i - 1) + " (" + std::to_string(previous) + ")");
    previous = scores[i];
  }
  if (money.size() < scores.size())
    return "LevelsMoney: has " + std::to_string(money.size()) + " entries, ScoresLevel has " +
           std::to_string(scores.size()) + "; every level needs its money";
  return {};
}

void SleepPlayer::Start() {
  const SettingsStore* store = engine().store();
  Level = stored::Get(store, keys::Level);
  LastScore = stored::Get(store, keys::LastScore);
  Score = stored::Get(store, keys::Score);
  Money = stored::Get(store, keys::Money);

  // A stored level outside the table (a damaged store, or a table that became
  // shorter) would index past the thresholds; keep it inside.
  const int n = static_cast<int>(ScoresLevel.size());
  if (Level < 0 || Level > n) {
    Log::Write("SleepPlayer: stored \"Level\" " + std::to_string(Level) + " is outside 0.." +
               std::to_string(n) + "; using " + std::to_string(Level < 0 ? 0 : n));
    Level = Level < 0 ? 0 : n;
  }
}

void SleepPlayer::Update() {
  SettingsStore* store = engine().store();
  const float dt = time().deltaTime;
  const int n = static_cast<int>(ScoresLevel.size());

  // 1. Texts.
  SetText(TextLevel, std::to_string(Level + 1));
  SetText(TextMoney, std::to_string(Money));
  SetText(TextMoney2, std::to_string(Money));

  // 2. Level completion, at most one per frame.
  if (Level >= 0 && Level < n && Score >= ScoresLevel[Level]) {
    const size_t i = static_cast<size_t>(Level);
    Money += i < LevelsMoney.size() ? LevelsMoney[i] : 0;
    stored::Set(store, keys::Money, Money);
    LastScore = ScoresLevel[i];
    stored::Set(store, keys::LastScore, LastScore);
    Level += 1;
    SetNumLevel(Level + 1);
    stored::Set(store, keys::Level, Level);
  }
  const bool levelOpen = Level >= 0 && Level < n;
  const int threshold = levelOpen ? ScoresLevel[static_cast<size_t>(Level)] : 0;

  // 3. All levels done: the bar stays full, the text shows the last threshold twice.
  if (n > 0 && Level == n) {
    SetFill(ImageFullScore, 1);
    const std::string last = std::to_string(ScoresLevel[static_cast<size_t>(n - 1)]);
    SetText(TextScore, last + "/" + last);
  }

  // 4. Score is stored whenever it differs.
  if (store && Score != stored::Get(store, keys::Score)) stored::Set(store, keys::Score, Score);

  // 5. Progress bar from the last threshold to the current one.
  if (Score == 0)
    SetFill(ImageFullScore, 0);
  else if (levelOpen)
    SetFill(ImageFullScore, (1.0f / static_cast<float>(threshold - LastScore)) *
                                static_cast<float>(Score - LastScore));

  // 6. Fatigue bar.
  SetFill(ImageFullSleep, Sleep / kSleepFull);

  // 7. Score text.
  if (levelOpen) SetText(TextScore, std::to_string(Score) + "/" + std::to_string(threshold));

  // 8. The body follows the camera child back and forth.
  SceneObject* child = PlayerChild.get();
  if (auto* body = characterController.get(); body && child)
    body->center = Vec3(body->center.x, body->center.y, child->localPosition().z);

  // 9. Walking view while the mower's collider is on, mowing view while it is held.
  auto* look = cameraLook.get();
  SceneObject* mount = ParentKosilka.get();
  auto* mowerCollider = boxColliderKosilka.get();
  const bool mowerHeld = mowerCollider && !mowerCollider->enabled();
  if (!mowerHeld) {
    if (look) look->lookSensitivity = kWalkingSensitivity;
    if (child)
      child->SetLocalPosition(MoveTowards(child->localPosition(), Vec3(0), kMaxMovePerFrame));
    if (Sbros) {
      if (mount) {
        mount->SetLocalPosition(MoveTowards(mount->localPosition(),
                                            Vec3(kMountSide, kMountDown, kMountSetDownForward),
                                            kMaxMovePerFrame));
        if (auto* mower = Kosilka.get()) SetMowerDown(*mower, *mount);
      }
      tm += dt;
      if (tm >= kSetDownSeconds) {
        tm = 0;
        Sbros = false;
      }
    }
  } else {
    if (look) look->lookSensitivity = kMowingSensitivity;
    Sbros = true;
    if (mount)
      mount->SetLocalPosition(
          MoveTowards(mount->localPosition(), Vec3(kMountSide, kMountDown, 0), kMaxMovePerFrame));
    if (child)
      child->SetLocalPosition(BodyBackClear(
          MoveTowards(child->localPosition(), Vec3(0, 0, kMowingCameraBack), kMaxMovePerFrame)));
    // The body follows at once (as step 8 would next frame), so that the
    // mower is kept clear from where the body is now.
    if (auto* body = characterController.get(); body && child)
      body->center = Vec3(body->center.x, body->center.y, child->localPosition().z);
    KeepHeldMowerClear();
  }

  // 10. Fatigue falls while asleep; waking when it reaches 0 (it may end just below).
  // Going to bed already rested wakes at once: a flag left on would drain the
  // next fatigue earned while awake.
  if (GoSleep) {
    if (Sleep > 0) Sleep += dt * kSleepFallPerSecond;
    if (Sleep <= 0) GoSleep = false;
  }

  // 11. Walk speed: full up to 50 fatigue, then slower, never below the crawl.
  if (auto* fpc = firstPersonController.get()) fpc->walkSpeed = WalkSpeedFor(Sleep);

  // 12. The stored money.
  UpdateMoneyText();
}

// While mowing, the body and the view hang behind the mower, and the body
// follows the camera child; turning swings them round the mower. They reach
// back only as far as they can from the mower without crossing something
// solid (a fence, a wall, the truck), so turning by a fence or taking the
// mower with one behind never puts the body on its far side.
Vec3 SleepPlayer::BodyBackClear(const Vec3& wanted) const {
  constexpr float kSkin = 0.02f;
  const auto* body = characterController.get();
  const PhysicsWorld* world = PhysicsWorld::Of(engine());
  if (!body || !world || wanted.z >= 0) return wanted;
  const Vec3 at = object().TransformPoint(Vec3(body->center.x, body->center.y, 0));
  const Vec3 back = object().TransformPoint(Vec3(body->center.x, body->center.y, wanted.z));
  SweepHit hit;
  if (!world->SweepCapsule(at, back, body->WorldRadius(), body->WorldHeight(), hit, &object()))
    return wanted;
  const float reach = glm::max(0.0f, hit.fraction * -wanted.z - kSkin);
  return Vec3(wanted.x, wanted.y, -reach);
}

// The held mower sits at the player's position, the body and the view behind
// it: walking or turning would push it through a fence or a wall, which stop
// only the body. The player is moved back until the mower's front is clear.
void SleepPlayer::KeepHeldMowerClear() {
  auto* body = characterController.get();
  SceneObject* mower = Kosilka.get();
  const PhysicsWorld* world = PhysicsWorld::Of(engine());
  if (!body || !mower || !world) return;
  Vec3 from = body->WorldCenter();
  from.y = mower->position().y;
  Vec3 ahead = mower->position() - from;
  ahead.y = 0;
  const float arm = glm::length(ahead);
  if (arm < 1e-4f) return;
  ahead /= arm;
  const float free = MowerFreeTravel(*world, &object(), from, ahead, arm);
  if (free < arm) body->Move(-ahead * (arm - free));
}

// The mower being set down goes to its mount in front of the player, but not
// past the first solid thing in the way; when something stops it there, the
// player steps back instead, so that the body coming forward from the mowing
// view ends up behind the mower, not on it.
void SleepPlayer::SetMowerDown(SceneObject& mower, const SceneObject& mount) {
  const Vec3 target = mount.position();
  const PhysicsWorld* world = PhysicsWorld::Of(engine());
  auto* body = characterController.get();
  const Vec3 from = mower.position();
  Vec3 step = target - from;
  step.y = 0;
  const float distance = glm::length(step);
  if (!world || !body || distance < 1e-4f) {
    mower.SetPosition(target);
    return;
  }
  step /= distance;
  const float free = MowerFreeTravel(*world, &mower, from, step, distance);
  if (free >= distance) {
    mower.SetPosition(target);
    return;
  }
  mower.SetPosition(Vec3(from.x + step.x * free, target.y, from.z + step.z * free));
  body->Move(-step * (distance - free));
}

void SleepPlayer::SetNumLevel(int num) {
  const char* badge = nullptr;
  int prompt = -1;
  switch (num) {
    case 2:
      badge = "2", prompt = 10;
      break;  // two trampolines
    case 3:
      badge = "1";
      break;  // the swing
    case 4:
      badge = "2";
      break;  // the barrel and the shovel
    case 5:
      badge = "6", prompt = 11;
      break;  // the watering can and five flowers
    default:
      return;
  }
  if (auto* info = shopInfo.get()) {
    SetText(info->TextNum, badge);
    SetShown(info->ImagePush, true);
  }
  Training::Prompt(engine(), prompt);
}

void SleepPlayer::AddSleep(float f) {
  if (Sleep < kSleepFull)
    Sleep += f;
  else
    Sleep = kSleepFull;
}

void SleepPlayer::UpdateMoneyText() {
  const std::string money = std::to_string(stored::Get(engine().store(), keys::Money));
  SetText(moneyText_0, money);
  SetText(moneyText_1, money);
  SetText(moneyText_2, money);
}

void SleepPlayer::onRewardedVideoLoaded(bool) {
  Log::Write("Video loaded");
}
void SleepPlayer::onRewardedVideoFailedToLoad() {
  Log::Write("Video failed");
}
void SleepPlayer::onRewardedVideoShown() {
  Log::Write("Video shown");
}
void SleepPlayer::onRewardedVideoClosed(bool) {
  Log::Write("Video closed");
}
void SleepPlayer::onRewardedVideoExpired() {
  Log::Write("Video expired");
}

void SleepPlayer::onRewardedVideoFinished(double, std::string) {
  Money += kVideoReward;
  stored::Set(engine().store(), keys::Money, Money);
}

}  // namespace yw
