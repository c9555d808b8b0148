#pragma once
// A navigation-mesh agent: plans a path to its destination over the mesh and
// moves its object along it (turning it to face its motion when
// updateRotation is set). The object's pivot is its feet. Moving the object
// from outside (a teleport) puts the agent where the object is.
//
// Until the agent stands on a mesh (no mesh, or none within its radius and
// height of the object), destinations are kept and planned once it does;
// remainingDistance reads 0 and the object does not move.
//
// A destination off the mesh is replaced by the nearest mesh point within
// kDestinationSearch of it; with none there the agent stops where it is. A
// destination it cannot reach (another island) leads it as close as the mesh
// allows, where its remaining distance runs out.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class NavigationWorld;

class NavMeshAgent : public Component {
 public:
  static constexpr const char* kTypeName = "NavMeshAgent";
  static void Register(TypeRegistry& r);
  static constexpr float kDestinationSearch = 4.0f;

  float speed = 3.5f;          // units per second
  float angularSpeed = 120;    // degrees per second when turning to face the motion
  float acceleration = 8;      // units per second squared
  float stoppingDistance = 0;  // stops this close to the end of its path
  float radius = 0.5f;
  float height = 2;
  bool updateRotation = true;
  bool isStopped = false;  // holds the agent still; its path is kept

  // The destination asked for; planning takes effect in the next update.
  bool SetDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }
  // Still computing the path to the last destination.
  bool pathPending() const { return pathPending_; }
  bool hasPath() const { return hasPath_; }
  // Distance along the path to its end (0 without a path).
  float remainingDistance() const;
  // Forgets the destination and stops.
  void ResetPath();
  // Puts the agent (and its object) at a point of the mesh near `p`.
  bool Warp(const Vec3& p);
  const Vec3& velocity() const { return velocity_; }
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }

  void OnShown() override;
  void OnHidden() override;

 private:
  friend class NavigationWorld;
  NavigationWorld* world_ = nullptr;
  int crowdIndex_ = -1;
  Vec3 destination_{0};
  bool hasDestination_ = false;
  bool destinationChanged_ = false;  // to be planned in the next update
  bool pathPending_ = false;
  bool hasPath_ = false;
  bool arrived_ = false;  // stopped within its stopping distance
  bool wasStopped_ = false;
  Vec3 pathEnd_{0};  // where the current path ends
  Vec3 velocity_{0};
  Vec3 lastWritten_{0};                         // the object's position as the agent last set it
  float lastParams_[5] = {-1, -1, -1, -1, -1};  // speed, acceleration, radius, height, stop
  bool warnedOffMesh_ = false;
};

}  // namespace yw
