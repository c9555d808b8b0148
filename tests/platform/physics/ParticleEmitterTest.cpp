// The particle emitter: emission by rate up to its cap, lifetime, stop and
// hide, and hits told once per object per step.
#include "platform/physics/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tests/platform/physics/PhysicsFixture.h"

namespace yw::test {
namespace {

// Sits on the emitter's own object and records each call with the current frame number, so that
// two calls for one object in the same step show up as equal entries.
class HitCounter : public Component, public ParticleHitListener {
 public:
  static constexpr const char* kTypeName = "HitCounter";
  std::vector<std::pair<std::string, int64_t>> hits;  // object, frame
  void OnParticleCollision(SceneObject& other) override {
    hits.emplace_back(other.name(), time().frameCount);
  }
};

class ParticleEmitterTest : public PhysicsTest {
 protected:
  // With no rotation the stream runs along +z; -90 degrees about x turns it straight up. The
  // counter pointer follows the latest emitter made.
  ParticleEmitter* Emitter(const Vec3& at, const Vec3& euler) {
    SceneObject* o = engine.CreateObject("Spout");
    o->SetPosition(at);
    o->SetEulerAngles(euler);
    auto* e = o->AddComponent<ParticleEmitter>();
    counter = o->AddComponent<HitCounter>();
    return e;
  }
  HitCounter* counter = nullptr;
};

TEST_F(ParticleEmitterTest, EmitsByRateUpToItsCapAndParticlesLiveOutTheirTime) {
  ParticleEmitter* e = Emitter(Vec3(0, 50, 0), Vec3(-90, 0, 0));  // straight up, nothing near
  e->rate = 100;
  e->maxParticles = 30;
  e->lifetime = 1;
  e->gravity = 0;
  Frames(1);
  EXPECT_EQ(e->particles().size(), 2u);  // one 0.02 s step at 100 a second
  // By now 21 steps at 2 particles each would have made 42, and none is older than 0.42 s, so 30
  // is the cap at work and not expiry.
  Frames(20);
  EXPECT_EQ(e->particles().size(), 30u);
  for (const Particle& p : e->particles()) EXPECT_GT(p.position.y, 50);
  e->Stop();
  EXPECT_FALSE(e->IsPlaying());
  // 51 steps are 1.02 s, just enough for the youngest particle to outlive its 1 s.
  Frames(51);
  EXPECT_TRUE(e->particles().empty());
  e->Play();
  Frames(5);
  EXPECT_FALSE(e->particles().empty());
  e->object().SetShown(false);
  EXPECT_TRUE(e->particles().empty());
}

TEST_F(ParticleEmitterTest, TheSpreadStaysInsideItsCone) {
  ParticleEmitter* e = Emitter(Vec3(0, 50, 0), Vec3(0, 0, 0));  // along +z
  e->spreadAngle = 10;
  e->gravity = 0;
  e->rate = 500;
  e->maxParticles = 200;
  Frames(10);
  // 10 steps at 10 particles each, below the cap of 200, so the whole output is there to be
  // checked.
  ASSERT_EQ(e->particles().size(), 100u);
  // The cosine shrinks as the angle grows, so a dot product of at least this value means within 10
  // degrees of the axis.
  const float cosMax = std::cos(glm::radians(10.0f)) - 1e-4f;
  for (const Particle& p : e->particles())
    EXPECT_GE(glm::dot(glm::normalize(p.velocity), Vec3(0, 0, 1)), cosMax);
}

TEST_F(ParticleEmitterTest, AnObjectStruckByManyParticlesIsToldOncePerStep) {
  Box("Flower", Vec3(0, 0, 2), Vec3(2, 2, 0.4f), true);  // a trigger: flowers are
  Box("Wall", Vec3(0, 0, 4), Vec3(6, 6, 0.4f));
  ParticleEmitter* e = Emitter(Vec3(0, 0, 0), Vec3(0, 0, 0));
  // That is 40 particles per step, so many strike together. At 25 m/s each covers 0.5 m per step,
  // more than the flower's 0.4 m depth, so checking end positions alone could miss it.
  e->rate = 2000;
  e->startSpeed = 25;
  e->gravity = 0;
  e->spreadAngle = 5;
  Frames(6);
  ASSERT_FALSE(counter->hits.empty());
  std::map<std::pair<std::string, int64_t>, int> seen;
  for (const auto& h : counter->hits) ++seen[h];
  for (const auto& [key, n] : seen) EXPECT_EQ(n, 1) << key.first << " frame " << key.second;
  // No wall hits: the particles end at the flower, whose near face is at z = 1.8.
  EXPECT_TRUE(std::all_of(counter->hits.begin(), counter->hits.end(),
                          [](const auto& h) { return h.first == "Flower"; }));
  for (const Particle& p : e->particles()) EXPECT_LT(p.position.z, 1.81f);
  // Without trigger hits the stream passes the flower and stops at the wall.
  counter->hits.clear();
  e->hitTriggers = false;
  // New particles get at most 3 m in 6 steps, short of the wall's face at 3.8, so the hits come
  // from those already in flight.
  Frames(6);
  ASSERT_FALSE(counter->hits.empty());
  EXPECT_EQ(counter->hits.back().first, "Wall");
}

TEST_F(ParticleEmitterTest, NothingMovesWhileTheGameIsPaused) {
  ParticleEmitter* e = Emitter(Vec3(0, 50, 0), Vec3(0, 0, 0));
  Frames(5);
  // A copy, since comparing the live list with itself would prove nothing.
  const auto before = e->particles();
  engine.SetTimeScale(0);
  Frames(5);
  // An equal count shows that frames at time scale 0 neither emit particles nor let them expire.
  ASSERT_EQ(e->particles().size(), before.size());
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(e->particles()[i].position, before[i].position);
}

}  // namespace
}  // namespace yw::test
