#pragma once
// A creature that roams the navigation mesh for ever: it stands for a random
// time, picks a mesh point near a random spot within wanderRadius of where it
// stands, walks there on its NavMeshAgent, and stands again. The bool "walk"
// of its animation player is written every frame: true while walking.
#include "platform/anim/AnimationPlayer.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class MonsterWanderAI : public Component {
 public:
  static constexpr const char* kTypeName = "MonsterWanderAI";
  static void Register(TypeRegistry& r);

  enum class PatrolState { Idle = 0, Moving = 1 };

  float wanderRadius = 10;
  float minWaitTime = 2;
  float maxWaitTime = 5;
  int targetAttempts = 10;

  // A mesh point near a random spot within `radius` of `center` (sampled at
  // center's height), or (0, 0, 0) when none of `attempts` tries found one.
  Vec3 GetRandomPointOnNavMesh(const Vec3& center, float radius, int attempts);
  void UpdateIdleState();
  void UpdateMovingState();

  PatrolState currentState() const { return currentState_; }
  float waitTimer() const { return waitTimer_; }

  void Start() override;
  void Update() override;

 private:
  Handle<NavMeshAgent> navAgent;
  Handle<AnimationPlayer> animator;
  PatrolState currentState_ = PatrolState::Idle;
  float waitTimer_ = 0;
};

}  // namespace yw
