/*
 * Emits, moves and retires particles once per physics step, then reports what they struck.
 * FixedUpdate turns the rate into whole particles for Emit, moves the live ones with a ray along
 * each path and packs the survivors to the front. Only then does it call the listeners, so a
 * handler that clears the particles disturbs no loop over them.
 */
#include "platform/physics/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"

namespace yw {

void ParticleEmitter::Register(TypeRegistry& r) {
  r.Add<ParticleEmitter>()
      .Field("rate", &ParticleEmitter::rate)
      .Field("startSpeed", &ParticleEmitter::startSpeed)
      .Field("spreadAngle", &ParticleEmitter::spreadAngle)
      .Field("gravity", &ParticleEmitter::gravity)
      .Field("lifetime", &ParticleEmitter::lifetime)
      .Field("maxParticles", &ParticleEmitter::maxParticles)
      .Field("size", &ParticleEmitter::size)
      .Field("color", &ParticleEmitter::color)
      .Field("collide", &ParticleEmitter::collide)
      .Field("hitTriggers", &ParticleEmitter::hitTriggers)
      .Field("ignoreLayers", &ParticleEmitter::ignoreLayers)
      .Field("playOnAwake", &ParticleEmitter::playOnAwake)
      .Property<bool>(
          "isPlaying", [](const ParticleEmitter& e) { return e.playing_; },
          [](ParticleEmitter& e, const bool& on) { e.playing_ = on; })
      .Op("Play", &ParticleEmitter::Play)
      .Op("Stop", &ParticleEmitter::Stop)
      .Validate([](const ParticleEmitter& e) -> std::string {
        // Written as negated tests so that NaN, which fails both comparisons, is refused too.
        if (!(e.rate >= 0) || !(e.lifetime > 0)) return "rate, lifetime: rate >= 0, lifetime > 0";
        if (e.maxParticles < 0 || e.maxParticles > 10000)
          return "maxParticles: 0..10000, got " + std::to_string(e.maxParticles);
        if (!(e.spreadAngle >= 0 && e.spreadAngle <= 180)) return "spreadAngle: 0..180 degrees";
        for (int l : e.ignoreLayers)
          if (l < 0 || l > 31) return "ignoreLayers: layers are 0..31, got " + std::to_string(l);
        return {};
      });
}

void ParticleEmitter::Emit(int n) {
  const SceneObject& o = object();
  const Vec3 origin = o.position();
  const Vec3 fwd = o.forward(), right = o.right(), up = o.up();
  Random& rnd = engine().random();
  const float maxTilt = glm::radians(spreadAngle);
  // At the cap the rest of n is dropped, not owed: FixedUpdate has already taken it off owed_.
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // Uniform over the cone's cap: cos of the tilt uniform in [cos max, 1].
    const float cosT = 1 - rnd.Value() * (1 - std::cos(maxTilt));
    // Rounding could push the difference just below zero, and its root would be NaN.
    const float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    const float turn = rnd.Range(0.0f, glm::two_pi<float>());
    const Vec3 dir = fwd * cosT + (right * std::cos(turn) + up * std::sin(turn)) * sinT;
    particles_.push_back({origin, dir * startSpeed, 0});
  }
}

void ParticleEmitter::FixedUpdate() {
  const float dt = time().deltaTime;
  // Cleared before the time check, so a step without game time leaves no old hits in lastHits().
  hits_.clear();
  if (dt <= 0) return;
  if (playing_) {
    // At rate 40 and a 0.02 s step, 0.8 is owed: the first step emits none, the second reaches
    // 1.6, emits one and keeps 0.6.
    owed_ += rate * dt;
    const int n = static_cast<int>(owed_);
    owed_ -= static_cast<float>(n);
    Emit(n);
  } else {
    owed_ = 0;
  }
  PhysicsWorld* world = collide ? PhysicsWorld::Of(engine()) : nullptr;
  uint32_t mask = kAllLayers;
  for (int l : ignoreLayers)
    if (l >= 0 && l <= 31) mask &= ~(1u << l);
  // kept never passes the particle being read, so packing in place overwrites nothing still to
  // come.
  size_t kept = 0;
  for (Particle& p : particles_) {
    p.age += dt;
    if (p.age > lifetime) continue;
    const Vec3 from = p.position;
    p.velocity.y -= gravity * dt;
    const Vec3 step = p.velocity * dt;
    RaycastHit hit;
    const float len = glm::length(step);
    // The ray covers just this step's path, so a fast particle still meets a thin collider between
    // its two positions. One that starts inside a volume flies on, as Raycast ignores that volume.
    if (world && len > 1e-6f && world->Raycast(from, step, len, hit, mask, hitTriggers)) {
      if (hit.object && std::none_of(hits_.begin(), hits_.end(), [&](const Handle<SceneObject>& h) {
            return h.get() == hit.object;
          }))
        hits_.push_back(Handle<SceneObject>(hit.object));
      continue;  // the particle ends where it struck
    }
    p.position = from + step;
    particles_[kept++] = p;
  }
  particles_.resize(kept);
  if (hits_.empty()) return;
  // The listeners may hide the emitter or the objects hit: walk copies.
  const auto hits = hits_;
  // Handles are resolved anew before each call, as an earlier handler may have removed the
  // listener or the object.
  std::vector<Handle<Component>> listeners;
  for (auto& c : object().components())
    if (dynamic_cast<ParticleHitListener*>(c.get())) listeners.emplace_back(c.get());
  for (const auto& h : hits)
    for (auto& l : listeners) {
      Component* c = l.get();
      SceneObject* other = h.get();
      if (c && other && !c->removed() && c->enabled())
        dynamic_cast<ParticleHitListener*>(c)->OnParticleCollision(*other);
    }
}

}  // namespace yw
