/*
 * Keeps an agent's requests and status for the navigation world, which is a friend and works on
 * the private fields. SetDestination only records the target and raises flags; ResetPath, Warp and
 * the distance query turn to world_ and cope with its being null. Showing the object adds the
 * agent to the world, and hiding it takes the agent out.
 */
#include "platform/nav/NavMeshAgent.h"

#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/nav/NavigationWorld.h"

namespace yw {

// Writing "destination" goes through SetDestination, while writes to "pathPending" and
// "remainingDistance" are ignored by their empty setters.
void NavMeshAgent::Register(TypeRegistry& r) {
  r.Add<NavMeshAgent>()
      .Field("speed", &NavMeshAgent::speed)
      .Field("angularSpeed", &NavMeshAgent::angularSpeed)
      .Field("acceleration", &NavMeshAgent::acceleration)
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
      .Field("radius", &NavMeshAgent::radius)
      .Field("height", &NavMeshAgent::height)
      .Field("updateRotation", &NavMeshAgent::updateRotation)
      .Field("isStopped", &NavMeshAgent::isStopped)
      .Property<Vec3>(
          "destination", [](const NavMeshAgent& a) { return a.destination(); },
          [](NavMeshAgent& a, const Vec3& v) { a.SetDestination(v); })
      .Property<bool>(
          "pathPending", [](const NavMeshAgent& a) { return a.pathPending(); },
          [](NavMeshAgent&, const bool&) {})
      .Property<float>(
          "remainingDistance", [](const NavMeshAgent& a) { return a.remainingDistance(); },
          [](NavMeshAgent&, const float&) {})
      .Op("ResetPath", &NavMeshAgent::ResetPath)
      .Validate([](const NavMeshAgent& a) {
        // The comparisons are negated so that NaN, which fails every comparison, is refused too.
        if (!(a.speed >= 0) || !(a.acceleration >= 0) || !(a.angularSpeed >= 0))
          return std::string("speed: speed, acceleration and angularSpeed must be >= 0");
        if (!(a.radius > 0) || !(a.height > 0))
          return std::string("radius: radius and height must be > 0");
        if (!(a.stoppingDistance >= 0)) return std::string("stoppingDistance: must be >= 0");
        return std::string();
      });
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z))
    return false;
  // The same destination again changes nothing (callers often set it every frame).
  if (hasDestination_ && glm::distance(target, destination_) < 1e-4f) return isOnNavMesh();
  // destination_ changes only here, so tiny shifts are measured from the last accepted target and
  // cannot creep along unnoticed. After ResetPath the same point counts as new again.
  destination_ = target;
  hasDestination_ = true;
  destinationChanged_ = true;
  arrived_ = false;
  // Off the mesh the target is kept, but the path is not reported as pending and the result is
  // false.
  pathPending_ = isOnNavMesh();
  return isOnNavMesh();
}

float NavMeshAgent::remainingDistance() const {
  return world_ ? world_->RemainingDistance(*this) : 0.0f;
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  destinationChanged_ = false;
  pathPending_ = hasPath_ = false;
  arrived_ = true;
  pathEnd_ = object().position();
  if (world_) world_->ResetAgent(*this);
}

bool NavMeshAgent::Warp(const Vec3& p) {
  if (!world_) return false;
  NavMeshHit hit;
  // The search reach grows with the agent but uses at least 1 for the radius: radius 0.5 and
  // height 2 give 3 units.
  if (!world_->SamplePosition(p, std::max(radius, 1.0f) + height, hit)) return false;
  object().SetPosition(hit.position);  // the next update re-places the agent here
  return true;
}

void NavMeshAgent::OnShown() {
  if (auto* w = NavigationWorld::Of(engine())) w->Add(this);
}

void NavMeshAgent::OnHidden() {
  if (world_) world_->Remove(this);
  // From here remainingDistance reads 0 and Warp fails.
  world_ = nullptr;
}

}  // namespace yw
