/*
 * Runs a two-state loop: a countdown ends Idle, and arrival at the agent's destination ends
 * Moving. Start has to come first, because it fills the component handles and draws the first
 * wait. Update then reports the state to the animator and hands over to one state's method, and
 * those methods make the switches between states.
 */
#include "game/creatures/MonsterWanderAI.h"

#include "game/creatures/CreatureMath.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavigationWorld.h"

namespace yw {

void MonsterWanderAI::Register(TypeRegistry& r) {
  // The setter of currentState does nothing, so writing that property leaves the state alone,
  // while waitTimer can really be set.
  r.Add<MonsterWanderAI>()
      .Field("wanderRadius", &MonsterWanderAI::wanderRadius)
      .Header("巡逻参数")
      .Label("", "巡逻范围半径")
      .Field("minWaitTime", &MonsterWanderAI::minWaitTime)
      .Label("", "最小等待时间")
      .Field("maxWaitTime", &MonsterWanderAI::maxWaitTime)
      .Label("", "最大等待时间")
      .Field("targetAttempts", &MonsterWanderAI::targetAttempts)
      .Label("", "随机目标点尝试次数")
      .Property<int>(
          "currentState",
          [](const MonsterWanderAI& m) { return static_cast<int>(m.currentState_); },
          [](MonsterWanderAI&, const int&) {})
      .Property<float>(
          "waitTimer", [](const MonsterWanderAI& m) { return m.waitTimer_; },
          [](MonsterWanderAI& m, const float& v) { m.waitTimer_ = v; })
      .Validate([](const MonsterWanderAI& m) -> std::string {
        if (!m.object().GetComponent<NavMeshAgent>())
          return "navAgent: a wandering creature needs a NavMeshAgent on its object";
        // The negated comparison also rejects NaN, which a plain wanderRadius < 0 would let
        // through.
        if (!(m.wanderRadius >= 0)) return "wanderRadius: must be >= 0";
        if (!(m.minWaitTime >= 0) || !(m.maxWaitTime >= m.minWaitTime))
          return "minWaitTime: 0 <= minWaitTime <= maxWaitTime";
        return {};
      });
}

void MonsterWanderAI::Start() {
  animator = Handle<AnimationPlayer>(object().GetComponent<AnimationPlayer>());
  navAgent = Handle<NavMeshAgent>(object().GetComponent<NavMeshAgent>());
  if (NavMeshAgent* a = navAgent.get()) {
    a->updateRotation = true;
    // UpdateMovingState compares against this same value to decide that the creature has arrived.
    a->stoppingDistance = 0.1f;
  }
  waitTimer_ = engine().random().Range(minWaitTime, maxWaitTime);
  currentState_ = PatrolState::Idle;
}

void MonsterWanderAI::Update() {
  // Read before the state methods run, so a switch made in this frame reaches the animator in the
  // next one.
  const bool walking = currentState_ == PatrolState::Moving;
  if (AnimationPlayer* a = animator.get()) a->SetBool("walk", walking);
  if (walking)
    UpdateMovingState();
  else
    UpdateIdleState();
}

void MonsterWanderAI::UpdateIdleState() {
  waitTimer_ -= time().deltaTime;
  // With a wait of 1 and frames of 0.5 the first frame leaves 0.5 and returns; the second reaches
  // 0 and goes on to pick a target.
  if (waitTimer_ > 0) return;
  const Vec3 point = GetRandomPointOnNavMesh(object().position(), wanderRadius, targetAttempts);
  // The origin stands for "nothing found", also for a point found there.
  if (glm::dot(point, point) >= 1e-10f && navAgent) {
    navAgent->SetDestination(point);
    currentState_ = PatrolState::Moving;
    return;
  }
  // A failed search costs a whole new wait, so the mesh is not sampled again on every frame.
  waitTimer_ = engine().random().Range(minWaitTime, maxWaitTime);
}

void MonsterWanderAI::UpdateMovingState() {
  NavMeshAgent* a = navAgent.get();
  // The remaining distance is read only once the path is no longer pending, so a walk that has
  // just begun is not taken for finished.
  if (!a || a->pathPending()) return;
  if (a->remainingDistance() <= a->stoppingDistance) {
    waitTimer_ = engine().random().Range(minWaitTime, maxWaitTime);
    currentState_ = PatrolState::Idle;
  }
}

Vec3 MonsterWanderAI::GetRandomPointOnNavMesh(const Vec3& center, float radius, int attempts) {
  NavigationWorld* nav = NavigationWorld::Of(engine());
  if (!nav) return Vec3(0);
  // With attempts at 0 or below the loop is skipped and the origin comes back.
  for (int i = 0; i < attempts; ++i) {
    const Vec3 p = center + InsideUnitSphere(engine().random()) * radius;
    NavMeshHit hit;
    // The random height is dropped: center (5, 1, 5) with offset (3, 2, -4) samples (8, 1, 1).
    if (nav->SamplePosition(Vec3(p.x, center.y, p.z), 1.0f, hit, kAllNavAreas)) return hit.position;
  }
  return Vec3(0);
}

}  // namespace yw
