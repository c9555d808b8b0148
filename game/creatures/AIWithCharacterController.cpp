/*
 * Moves a character one step per frame. Update hands the frame to Patrol or Wander, and both first
 * ask RestOrChase, which may use up the frame by counting down a rest or by running Chase. All
 * pauses share one flag and one countdown: StartReset and StartAttack set them, RestOrChase and
 * EndAttack clear the flag. OnCreated has to run before the rest, since it fills the handle of the
 * mover that the other methods test before use.
 */
#include "game/creatures/AIWithCharacterController.h"

#include <algorithm>
#include <cmath>

#include "game/creatures/CreatureMath.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavigationWorld.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace yw {

namespace {

// Accepts an exact name or an integer index, so the order of names must match the enum's values:
// "PATROL" and 0 both give PATROL. With two names, 2 or -1 is refused; v then keeps its old value
// and the result is a message listing the accepted names.
template <class E, size_t N>
std::string ReadEnum(E& v, const Json& j, const char* const (&names)[N], const char* type) {
  if (j.is_string())
    for (size_t i = 0; i < N; ++i)
      if (j.get<std::string>() == names[i]) {
        v = static_cast<E>(i);
        return {};
      }
  if (j.is_number_integer() && j.get<long long>() >= 0 &&
      j.get<long long>() < static_cast<long long>(N)) {
    v = static_cast<E>(j.get<int>());
    return {};
  }
  std::string all;
  for (size_t i = 0; i < N; ++i) all += std::string(i ? ", " : "") + names[i];
  return std::string("expected a ") + type + " (" + all + "), got " + j.dump();
}

const char* const kBehaviours[] = {"PATROL", "WANDER"};
const char* const kControllers[] = {"CharacterController", "NavmeshAgent"};

}  // namespace

Json FieldCodec<AIBehaviourType>::ToJson(const AIBehaviourType& v) {
  return kBehaviours[static_cast<int>(v)];
}
std::string FieldCodec<AIBehaviourType>::FromJson(AIBehaviourType& v, const Json& j,
                                                  const RefResolver&) {
  return ReadEnum(v, j, kBehaviours, "AIBehaviourType");
}
Json FieldCodec<AIControllerType>::ToJson(const AIControllerType& v) {
  return kControllers[static_cast<int>(v)];
}
std::string FieldCodec<AIControllerType>::FromJson(AIControllerType& v, const Json& j,
                                                   const RefResolver&) {
  return ReadEnum(v, j, kControllers, "AIControllerType");
}

void AIWithCharacterController::Register(TypeRegistry& r) {
  using A = AIWithCharacterController;
  r.Add<A>()
      .Field("AIBehaviourType", &A::AIBehaviourType)
      .Header("决定ai在场景中的行为类型: 路径巡逻/随意漫游")
      .Field("AIControllerType", &A::AIControllerType)
      .Header("决定ai挂载的操控组件类型: 角色控制器/导航组件")
      .Field("walkSpeed", &A::walkSpeed)
      .Field("rotationSpeed", &A::rotationSpeed)
      .Field("resetTimeRange", &A::resetTimeRange)
      .Field("patrolWayPoints", &A::patrolWayPoints)
      .Field("wanderRandom", &A::wanderRandom)
      .Field("wanderRaycastDistance", &A::wanderRaycastDistance)
      .Field("wanderTimeRange", &A::wanderTimeRange)
      .Field("enableChaseFunc", &A::enableChaseFunc)
      .Field("chaseTarget", &A::chaseTarget)
      .Field("chaseRadius", &A::chaseRadius)
      .Field("attackinterval", &A::attackinterval)
      .Field("attackRadius", &A::attackRadius)
      .Property<bool>(
          "isResting", [](const A& a) { return a.isResting_; }, [](A&, const bool&) {})
      .Property<int>(
          "currentWaypointIndex", [](const A& a) { return a.currentWaypointIndex_; },
          [](A&, const int&) {})
      .Property<float>(
          "wanderTimer", [](const A& a) { return a.wanderTimer_; }, [](A&, const float&) {})
      .Property<Vec3>(
          "wanderDirection", [](const A& a) { return a.wanderDirection_; },
          [](A& a, const Vec3& v) { a.wanderDirection_ = v; })
      .Property<int>(
          "attacks", [](const A& a) { return a.attacks_; }, [](A&, const int&) {})
      .Op("StartReset", &A::StartReset)
      .Op("StartAttack", &A::StartAttack)
      .Op("EndAttack", &A::EndAttack)
      .Validate([](const A& a) -> std::string {
        if (a.AIBehaviourType == yw::AIBehaviourType::PATROL && a.patrolWayPoints.empty())
          return "patrolWayPoints: a PATROL character needs at least one waypoint";
        for (size_t i = 0; i < a.patrolWayPoints.size(); ++i) {
          const SceneObject* w = a.patrolWayPoints[i].get();
          if (!w) return "patrolWayPoints: waypoint " + std::to_string(i) + " names no object";
          // A NaN position would make every distance test against it false, so Patrol could never
          // count the waypoint as reached.
          const Vec3 p = w->position();
          if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "patrolWayPoints: waypoint " + std::to_string(i) + " (\"" + w->Path() +
                   "\") is not at a finite position";
        }
        // The comparisons are negated so that NaN, which fails both >= and <=, is rejected too.
        if (!(a.resetTimeRange.x >= 0) || !(a.resetTimeRange.y >= a.resetTimeRange.x))
          return "resetTimeRange: 0 <= x <= y";
        if (!(a.wanderTimeRange.x >= 0) || !(a.wanderTimeRange.y >= a.wanderTimeRange.x))
          return "wanderTimeRange: 0 <= x <= y";
        if (!(a.wanderRandom >= 0 && a.wanderRandom <= 1)) return "wanderRandom: within 0..1";
        if (!(a.attackinterval >= 0)) return "attackinterval: must be >= 0";
        return {};
      });
}

// --- Set-up -----------------------------------------------------------------------

void AIWithCharacterController::OnCreated() {
  // Only the mover of the configured mode stays on the object; the other is destroyed and its
  // handle left empty. AIControllerType therefore has to be set before this runs, because a later
  // change finds no handle for the new mode.
  if (!AgentMode()) {
    if (auto* agent = object().GetComponent<NavMeshAgent>()) engine().Destroy(agent);
    navmeshAgent.reset();
    characterController = Handle<CharacterBody>(object().GetComponent<CharacterBody>());
    if (!characterController) {
      Log::Write("AI \"" + object().Path() +
                 "\" 未挂载角色控制器组件(CharacterBody)，已自动添加默认组件，请手动挂载");
      characterController = Handle<CharacterBody>(object().AddComponent<CharacterBody>());
    }
  } else {
    if (auto* body = object().GetComponent<CharacterBody>()) engine().Destroy(body);
    characterController.reset();
    navmeshAgent = Handle<NavMeshAgent>(object().GetComponent<NavMeshAgent>());
    if (!navmeshAgent) {
      Log::Write("AI \"" + object().Path() +
                 "\" 未挂载导航组件(NavMeshAgent)，已自动添加默认组件，请手动挂载");
      navmeshAgent = Handle<NavMeshAgent>(object().AddComponent<NavMeshAgent>());
    }
  }
  animator = Handle<AnimationPlayer>(object().GetComponent<AnimationPlayer>());
  StartReset();
}

void AIWithCharacterController::Update() {
  switch (AIBehaviourType) {
    case yw::AIBehaviourType::PATROL:
      Patrol();
      break;
    case yw::AIBehaviourType::WANDER:
      Wander();
      break;
  }
}

void AIWithCharacterController::SetWalk(bool on) {
  if (AnimationPlayer* a = animator.get()) a->SetBool("walk", on);
}

// --- Rests and attacks ------------------------------------------------------------

void AIWithCharacterController::StartReset() {
  // An agent keeps heading for its last destination by itself, so it is held by making its own
  // position the goal.
  if (NavMeshAgent* a = navmeshAgent.get(); a && AgentMode())
    a->SetDestination(object().position());
  isResting_ = true;
  // A range of 0 to 0 still costs one frame, since RestOrChase ends the rest in its next call but
  // returns true.
  resetTimer_ = engine().random().Range(resetTimeRange.x, resetTimeRange.y);
  SetWalk(false);
}

void AIWithCharacterController::StartAttack() {
  if (NavMeshAgent* a = navmeshAgent.get(); a && AgentMode())
    a->SetDestination(object().position());
  isResting_ = true;
  // The rest an attack holds lasts its interval: the countdown left over from
  // an earlier rest (often already spent) would end it in the next frame.
  resetTimer_ = attackinterval;
  SetWalk(false);
  if (AnimationPlayer* a = animator.get()) a->SetTrigger("attack");
  ++attacks_;
  // This rest has two possible ends, the scheduled call and the countdown in RestOrChase.
  // Whichever comes first clears the flag, and the countdown also turns "walk" back on.
  engine().scheduler().Invoke(this, "EndAttack", attackinterval, [this] { EndAttack(); });
}

void AIWithCharacterController::EndAttack() {
  isResting_ = false;
}

bool AIWithCharacterController::RestOrChase() {
  // The rest is tested before the chase, so a target in range cannot cut a rest or an attack
  // short. Callers return when the result is true, which also stops the wander timer during rests
  // and chases.
  if (isResting_) {
    resetTimer_ -= time().deltaTime;
    if (resetTimer_ <= 0) {
      isResting_ = false;
      SetWalk(true);
    }
    return true;  // a rest holds the character, also in the frame it ends
  }
  SceneObject* target = chaseTarget.get();
  if (enableChaseFunc && target &&
      glm::distance(object().position(), target->position()) < chaseRadius) {
    Chase();
    return true;
  }
  return false;
}

// --- Patrol -----------------------------------------------------------------------

Vec3 AIWithCharacterController::NearestOnMesh(const Vec3& p, float maxDistance) {
  // A failed sample leaves the origin, which the agent then heads for.
  NavMeshHit hit;
  if (NavigationWorld* nav = NavigationWorld::Of(engine()))
    nav->SamplePosition(p, maxDistance, hit, kAllNavAreas);
  return hit.position;
}

void AIWithCharacterController::StepToward(const Vec3& point, float keepAway) {
  CharacterBody* body = characterController.get();
  if (!body) return;
  Vec3 flat = point - object().position();
  flat.y = 0;
  const float distance = glm::length(flat);
  flat = SafeNormalize(flat);
  // A point straight above or below gives a zero direction, and the character keeps its facing.
  // Here rotationSpeed sets the share of the remaining angle closed in a frame: 20 at 0.02 s turns
  // 0.4 of the way, and from 0.05 s on the clamp makes it the whole way.
  if (flat != Vec3(0))
    object().SetRotation(glm::slerp(object().rotation(), LookRotation(flat),
                                    glm::clamp(time().deltaTime * rotationSpeed, 0.0f, 1.0f)));
  // The -1 makes the step slope down at 45 degrees, so walkSpeed 3 gives about 2.1 units per
  // second across and 2.1 down. With no horizontal direction the step goes straight down at full
  // speed.
  Vec3 motion = SafeNormalize(Vec3(flat.x, -1, flat.z)) * walkSpeed * time().deltaTime;
  if (keepAway > 0) {
    const float across = std::sqrt(motion.x * motion.x + motion.z * motion.z);
    // Only the horizontal part is shortened; the downward part stays. At distance 1.2 with
    // keepAway 1, room is 0.2, so a step of 0.4 across is scaled by 0.5. When the character is
    // already closer than keepAway, room is 0 and it is not pushed back.
    const float room = std::max(0.0f, distance - keepAway);
    if (across > room) {
      const float k = across > 0 ? room / across : 0.0f;
      motion.x *= k;
      motion.z *= k;
    }
  }
  body->Move(motion);
}

void AIWithCharacterController::Patrol() {
  if (RestOrChase()) return;
  if (patrolWayPoints.empty()) {
    if (!warnedNoRoute_) {
      warnedNoRoute_ = true;
      Log::Write("AI \"" + object().Path() + "\": PATROL without waypoints stands still");
    }
    return;
  }
  // The list may have become shorter since the last frame: index 4 with three waypoints wraps to
  // 1.
  currentWaypointIndex_ %= static_cast<int>(patrolWayPoints.size());
  SceneObject* wpObject = patrolWayPoints[static_cast<size_t>(currentWaypointIndex_)].get();
  if (!wpObject) {  // a waypoint removed since: the next one
    currentWaypointIndex_ = (currentWaypointIndex_ + 1) % static_cast<int>(patrolWayPoints.size());
    return;
  }
  const Vec3 wp = wpObject->position();
  if (AgentMode()) {
    if (NavMeshAgent* a = navmeshAgent.get()) a->SetDestination(NearestOnMesh(wp, 2.0f));
  } else {
    StepToward(wp);
  }
  // The distance includes height, so a waypoint 0.5 above the character's position is not reached
  // even from right below it.
  if (glm::distance(object().position(), wp) < 0.3f) {
    currentWaypointIndex_ = (currentWaypointIndex_ + 1) % static_cast<int>(patrolWayPoints.size());
    StartReset();
  }
}

// --- Wander -----------------------------------------------------------------------

Vec3 AIWithCharacterController::RandomHeading() {
  const int degrees = engine().random().Range(0, 360);
  // The turn is relative to the current facing, not to wanderDirection_: facing +z, a draw of 90
  // gives +x.
  return glm::angleAxis(glm::radians(static_cast<float>(degrees)), Vec3(0, 1, 0)) *
         object().forward();
}

Vec3 AIWithCharacterController::RandomWanderPointByNavMesh() {
  const Vec3 p = object().position() + InsideUnitSphere(engine().random()) * 5.0f;
  return NearestOnMesh(p, 2.0f);
}

bool AIWithCharacterController::CheckForObstacle() {
  CharacterBody* body = characterController.get();
  const float height = body ? body->WorldHeight() : 0;
  RaycastHit hit;
  // The ray starts half the body's height above the object's position, and only a collider taller
  // than the body counts, so low steps are ignored. Without a body the height is 0 and the ray
  // starts at the position itself.
  const Vec3 from = object().position() + Vec3(0, 1, 0) * (height * 0.5f);
  if (!Raycast(engine(), from, wanderDirection_, wanderRaycastDistance, hit, kAllLayers, true))
    return false;
  if (!hit.collider || hit.collider->bounds().size().y <= height) return false;
  Log::Write("检测到障碍物：" + (hit.object ? hit.object->name() : std::string()));
  return true;
}

void AIWithCharacterController::Wander() {
  if (RestOrChase()) return;
  wanderTimer_ -= time().deltaTime;
  Random& random = engine().random();
  if (AgentMode()) {
    NavMeshAgent* a = navmeshAgent.get();
    if (!a) return;
    // Set again each frame because StartReset replaces the destination with the character's own
    // position; a leg drawn just before a rest is walked after it.
    a->SetDestination(wanderPos_);
    if ((a->remainingDistance() <= a->stoppingDistance && !a->pathPending()) || wanderTimer_ <= 0) {
      wanderPos_ = RandomWanderPointByNavMesh();
      wanderTimer_ = random.Range(wanderTimeRange.x, wanderTimeRange.y);
      // wanderRandom is the chance of going on without a rest: 0.3 goes on for a draw of 0.2 and
      // rests for 0.8.
      if (wanderRandom < random.Value()) StartReset();
    }
    return;
  }
  if (CharacterBody* body = characterController.get())
    body->Move(wanderDirection_ * walkSpeed * time().deltaTime);
  // Before the first heading is drawn the direction is zero, for which LookRotation returns the
  // identity and would swing the character toward +z. Here rotationSpeed is in degrees per second,
  // unlike in StepToward: 20 at 0.02 s allows 0.4 degrees.
  if (wanderDirection_ != Vec3(0))
    object().SetRotation(RotateTowards(object().rotation(), LookRotation(wanderDirection_),
                                       rotationSpeed * time().deltaTime));
  if (CheckForObstacle()) wanderDirection_ = RandomHeading();
  if (wanderTimer_ > 0) return;
  if (wanderRandom > random.Value()) {
    wanderDirection_ = RandomHeading();
    wanderTimer_ = random.Range(wanderTimeRange.x, wanderTimeRange.y);
  } else {
    // The timer stays spent, so the first step after the rest draws again.
    StartReset();
  }
}

// --- Chase ------------------------------------------------------------------------

void AIWithCharacterController::Chase() {
  SceneObject* target = chaseTarget.get();
  if (!target) return;
  // The character moves on its own while it chases (also after an attack,
  // which leaves "walk" off).
  SetWalk(true);
  if (AgentMode()) {
    if (NavMeshAgent* a = navmeshAgent.get()) a->SetDestination(target->position());
    return;
  }
  // Bodies do not push one another: the chaser stops where its body would
  // touch the target's, instead of walking into it.
  float keepAway = 0;
  // The distance kept is the sum of both radii, for example 0.5 + 0.4 = 0.9; a target without a
  // body counts as a point.
  if (const CharacterBody* own = characterController.get()) {
    keepAway = own->radius;
    if (const auto* theirs = target->GetComponent<CharacterBody>()) keepAway += theirs->radius;
  }
  StepToward(target->position(), keepAway);
  const float d = glm::distance(object().position(), target->position());
  if (d < attackRadius)
    StartAttack();
  else if (d > chaseRadius)
    StartReset();
}

}  // namespace yw
