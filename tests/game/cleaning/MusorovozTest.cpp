// The garbage truck's visit: away, arriving, waiting 60 s, driving off.
#include "game/cleaning/Musorovoz.h"

#include "platform/anim/AnimationPlayer.h"
#include "platform/audio/AudioSource.h"
#include "tests/game/cleaning/CleaningFixture.h"

namespace yw::test {
namespace {

// Builds a straight drive along x with two keys, each a time followed by x, y and z. The path "."
// moves the animated object itself, so the truck's own position shows how far the clip has played.
AnimationClip Drive(const std::string& name, float length, float fromX, float toX) {
  AnimationClip c;
  c.name = name;
  c.length = length;
  c.tracks.push_back({".", "position", {{0, fromX, 0, -24}, {length, toX, 0, -24}}});
  return c;
}

// Fixture with a truck parked at x = 40. Arrive ends at x = 6, where Leave begins, so the truck
// doesn't jump between the clips. The frame run at the end lets the truck take up its idle state
// before a test changes the clock.
class TruckTest : public CleaningTest {
 protected:
  TruckTest() {
    truck = Obj("Truck", nullptr, Vec3(40, 0, -24));
    anim = truck->AddComponent<AnimationPlayer>();
    anim->clips = {Drive("Arrive", 8, 40, 6), Drive("Leave", 8, 6, -40)};
    sound = truck->AddComponent<AudioSource>();
    sound->playOnAwake = false;
    SceneObject* back = Obj("Back", truck, Vec3(3.5f, 1, 0), "Musorovoz");
    collider = Box(back, Vec3(1, 2, 2.4f), true);
    car = truck->AddComponent<Musorovoz>();
    car->ColliderTrigger = collider;
    car->AnimationCar = anim;
    car->ClipStart = "Arrive";
    car->ClipEnd = "Leave";
    car->audioSource = sound;
    car->ClipStartSound = "truck_arrive.wav";
    car->ClipFap = "truck_wait.wav";
    car->clipEndSound = "truck_leave.wav";
    car->setVarOrvelSky = clock;
    clock->Minutes = 10;
    // In this clock Minutes holds the hour and Seconds the minute. Half past ten is far from
    // minute 0, so no visit starts during set-up.
    clock->Seconds = 30;
    Frames(1);
  }
  SceneObject* truck;
  AnimationPlayer* anim;
  AudioSource* sound;
  BoxCollider* collider;
  Musorovoz* car;
};

TEST_F(TruckTest, VisitStartsAtMinuteZeroArrivesWaitsSixtySecondsAndLeaves) {
  EXPECT_EQ(car->ModeCar, 0);
  EXPECT_FALSE(collider->enabled());
  // The hour turns once this value passes 59: a frame of 1/60 s at rate 1 adds about 0.017, giving
  // roughly 59.007.
  clock->Seconds = 58.99f;  // the hour turns in the next frame
  Frames(1);
  EXPECT_EQ(clock->Minutes, 11);
  EXPECT_EQ(car->ModeCar, 1);
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_EQ(anim->clip, "Arrive");
  EXPECT_EQ(sound->clip, "truck_arrive.wav");
  EXPECT_FALSE(collider->enabled());

  // Arrive lasts 8 s, so 7.9 s is still on the way and the next 0.2 s carries it past the end.
  Seconds(7.9f);
  EXPECT_EQ(car->ModeCar, 1);
  Seconds(0.2f);
  EXPECT_EQ(car->ModeCar, 2);
  EXPECT_TRUE(collider->enabled());
  EXPECT_EQ(sound->clip, "truck_wait.wav");
  EXPECT_NEAR(truck->position().x, 6, 1e-4f);
  // The wait began counting in the very frame of arrival.
  EXPECT_GT(car->waited(), 0);

  // About 0.1 s of waiting has already been counted, so this reaches some 59.9 s and the following
  // 0.2 s passes 60.
  Seconds(59.8f);
  EXPECT_EQ(car->ModeCar, 2);
  Seconds(0.2f);
  // The mode returns to 0 as soon as the truck sets off, while the Leave clip is still playing, so
  // mode 0 doesn't mean the truck is out of sight.
  EXPECT_EQ(car->ModeCar, 0);
  EXPECT_EQ(car->waited(), 0);
  EXPECT_FALSE(collider->enabled());
  EXPECT_EQ(anim->clip, "Leave");
  EXPECT_TRUE(anim->IsPlaying());
  EXPECT_EQ(sound->clip, "truck_leave.wav");
  Seconds(8.1f);
  EXPECT_NEAR(truck->position().x, -40, 1e-4f);
  // By now the clock is well past minute 0: the truck stays away.
  EXPECT_EQ(car->ModeCar, 0);
}

TEST_F(TruckTest, NeverSetsOutWhileThePlayerSleepsButAVisitUnderWayGoesOn) {
  clock->GoSleep = true;
  // Minute 0 would start a visit if the player were awake. Ten frames advance the clock by about
  // 0.17, so it stays in minute 0 throughout.
  clock->Seconds = 0;
  Frames(10);
  EXPECT_EQ(car->ModeCar, 0);
  EXPECT_FALSE(anim->IsPlaying());

  clock->GoSleep = false;
  clock->Seconds = 0;
  Frames(1);
  ASSERT_EQ(car->ModeCar, 1);
  // Sleep begins after the truck has set out, which shows that the flag blocks only the start and
  // not the later stages.
  clock->GoSleep = true;
  Seconds(8.1f);
  EXPECT_EQ(car->ModeCar, 2);
  Seconds(60);
  EXPECT_EQ(car->ModeCar, 0);
}

// Calls the registered validators directly on a truck and runs no frames, so each result depends
// on the field values alone.
TEST(TruckSettings, ClipsThatTheAnimationPlayerLacksAreRefused) {
  Log::SetEcho(false);
  TypeRegistry reg;
  AnimationPlayer::Register(reg);
  Musorovoz::Register(reg);
  const TypeInfo* info = reg.Find("Musorovoz");
  Engine engine;
  SceneObject* o = engine.CreateObject("Truck");
  auto* anim = o->AddComponent<AnimationPlayer>();
  anim->clips = {Drive("Arrive", 8, 40, 6), Drive("Leave", 8, 6, -40)};
  auto* car = o->AddComponent<Musorovoz>();
  car->AnimationCar = anim;
  // Returns the first complaint, or an empty string when every validator accepts the settings.
  auto check = [&](const std::string& start, const std::string& end, int mode) {
    car->ClipStart = start;
    car->ClipEnd = end;
    car->ModeCar = mode;
    std::string err;
    for (auto& v : info->validators)
      if (err.empty()) err = v(*car);
    return err;
  };
  EXPECT_EQ(check("Arrive", "Leave", 0), "");
  EXPECT_NE(check("Arive", "Leave", 0).find("ClipStart"), std::string::npos);
  EXPECT_NE(check("Arrive", "", 0).find("ClipEnd"), std::string::npos);
  EXPECT_NE(check("Arrive", "Leave", 3).find("ModeCar"), std::string::npos);
  // Echo is a static setting of the log, so it has to be switched back on for the tests that run
  // afterwards.
  Log::SetEcho(true);
}

}  // namespace
}  // namespace yw::test
