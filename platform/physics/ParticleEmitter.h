#pragma once
// A particle emitter: small particles shot along the object's forward axis
// within a spread cone, falling under gravity, living `lifetime` seconds, at
// most maxParticles at once. Particles move in every physics step (game
// time: they stand still while the game is paused). With `collide` on, a
// particle that meets a collider on one of collideLayers dies there, and
// every object hit in that step is told once, however many particles struck
// it: each component of the emitter's object that is a ParticleHitListener
// hears OnParticleCollision(object). Hiding the emitter clears its particles.
// The window draws the particles as small camera-facing quads.
#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class ParticleHitListener {
 public:
  virtual ~ParticleHitListener() = default;
  virtual void OnParticleCollision(SceneObject& other) = 0;
};

struct Particle {
  Vec3 position{0};
  Vec3 velocity{0};
  float age = 0;
};

// Final: the renderer's scene walk tells it by its exact type.
class ParticleEmitter final : public Component {
 public:
  static constexpr const char* kTypeName = "ParticleEmitter";
  static void Register(TypeRegistry& r);

  float rate = 40;         // particles a second while playing
  float startSpeed = 3;    // metres a second
  float spreadAngle = 8;   // half-angle of the cone, degrees
  float gravity = 9.81f;   // metres a second squared, downward
  float lifetime = 1.5f;   // seconds
  int maxParticles = 100;  // alive at once
  float size = 0.05f;      // edge of a drawn quad, metres
  Color color{0.35f, 0.62f, 1, 0.8f};
  bool collide = true;
  bool hitTriggers = true;        // trigger volumes stop particles too (flowers are triggers)
  std::vector<int> ignoreLayers;  // layers particles pass through
  bool playOnAwake = true;

  void Play() { playing_ = true; }
  void Stop() { playing_ = false; }  // particles in flight live out their time
  bool IsPlaying() const { return playing_; }
  void Clear() { particles_.clear(); }
  const std::vector<Particle>& particles() const { return particles_; }
  // Objects hit in the last step, each once, in the order first hit.
  const std::vector<Handle<SceneObject>>& lastHits() const { return hits_; }

  void OnCreated() override { playing_ = playOnAwake; }
  void OnHidden() override { particles_.clear(); }
  void FixedUpdate() override;

 private:
  void Emit(int n);
  bool playing_ = false;
  float owed_ = 0;  // fraction of a particle still to emit
  std::vector<Particle> particles_;
  std::vector<Handle<SceneObject>> hits_;
};

}  // namespace yw
