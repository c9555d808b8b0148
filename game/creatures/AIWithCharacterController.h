#pragma once
// A non-player character that patrols a route of waypoints (PATROL) or roams
// in random legs (WANDER), chases a target that comes within chaseRadius and,
// moving by its character body, attacks it within attackRadius. It moves by
// a CharacterBody (turning and speed of its own) or by a NavMeshAgent; the
// set-up makes sure the object carries the one its mode needs. It drives the
// bool "walk" and the trigger "attack" of its animation player.
//
// A rest (the character's start, a waypoint reached, a leg ended by the
// draw, a chase that lost its target, an attack) holds the character: while
// it lasts nothing else of its step runs.
#include "platform/anim/AnimationPlayer.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/FirstPersonController.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

enum class AIBehaviourType { PATROL = 0, WANDER = 1 };
enum class AIControllerType { CharacterController = 0, NavmeshAgent = 1 };

// Both read as their member names ("PATROL") or numbers; written as names.
template <>
struct FieldCodec<AIBehaviourType> {
  static std::string kind() { return "AIBehaviourType"; }
  static Json ToJson(const AIBehaviourType& v);
  static std::string FromJson(AIBehaviourType& v, const Json& j, const RefResolver&);
  static void Copy(const AIBehaviourType& s, AIBehaviourType& d, const CloneMap&) { d = s; }
};
template <>
struct FieldCodec<AIControllerType> {
  static std::string kind() { return "AIControllerType"; }
  static Json ToJson(const AIControllerType& v);
  static std::string FromJson(AIControllerType& v, const Json& j, const RefResolver&);
  static void Copy(const AIControllerType& s, AIControllerType& d, const CloneMap&) { d = s; }
};

class AIWithCharacterController : public Component {
 public:
  static constexpr const char* kTypeName = "AIWithCharacterController";
  static void Register(TypeRegistry& r);

  yw::AIBehaviourType AIBehaviourType = yw::AIBehaviourType::PATROL;
  yw::AIControllerType AIControllerType = yw::AIControllerType::CharacterController;
  float walkSpeed = 3;
  float rotationSpeed = 20;
  Vec2 resetTimeRange{0, 0};
  std::vector<Handle<SceneObject>> patrolWayPoints;
  float wanderRandom = 0.3f;
  float wanderRaycastDistance = 0.5f;
  Vec2 wanderTimeRange{0, 0};
  bool enableChaseFunc = false;
  Handle<SceneObject> chaseTarget;
  float chaseRadius = 8;
  float attackinterval = 1;
  float attackRadius = 1;

  void Patrol();
  void Wander();
  void Chase();
  void StartReset();
  void StartAttack();
  void EndAttack();
  Vec3 RandomWanderPointByNavMesh();
  bool CheckForObstacle();

  bool isResting() const { return isResting_; }
  int currentWaypointIndex() const { return currentWaypointIndex_; }
  const Vec3& wanderDirection() const { return wanderDirection_; }
  float wanderTimer() const { return wanderTimer_; }
  int attacks() const { return attacks_; }

  void OnCreated() override;
  void Update() override;

 private:
  bool AgentMode() const { return AIControllerType == yw::AIControllerType::NavmeshAgent; }
  // Common beginning of Patrol and Wander: true when the step ends there.
  bool RestOrChase();
  void SetWalk(bool on);
  // Turns toward `point` and walks a frame's step to it, stopping `keepAway`
  // short of it (horizontally).
  void StepToward(const Vec3& point, float keepAway = 0);
  Vec3 RandomHeading();
  Vec3 NearestOnMesh(const Vec3& p, float maxDistance);

  float resetTimer_ = 0;
  bool isResting_ = false;
  int currentWaypointIndex_ = 0;
  Vec3 wanderDirection_{0};
  float wanderTimer_ = 0;
  Vec3 wanderPos_{0};
  int attacks_ = 0;  // "attack" triggers fired (for scripts and tests)
  bool warnedNoRoute_ = false;
  Handle<CharacterBody> characterController;
  Handle<NavMeshAgent> navmeshAgent;
  Handle<AnimationPlayer> animator;
};

}  // namespace yw
