/*
 * Stateless helpers for random points, directions, rotations and number text; directions too short
 * to normalize get a fixed result instead of NaN.
 */
#include "game/creatures/CreatureMath.h"

#include <charconv>
#include <cmath>

namespace yw {

Vec3 InsideUnitSphere(Random& random) {
  for (;;) {
    const Vec3 p(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
    // A draw such as (0.9, 0.9, 0) has squared length 1.62 and is repeated.
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 SafeNormalize(const Vec3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0);
}

Quat LookRotation(const Vec3& dir) {
  const Vec3 flat(dir.x, 0, dir.z);
  if (glm::length(dir) < 1e-5f || glm::length(flat) < 1e-5f * glm::length(dir))
    return Quat(1, 0, 0, 0);
  const Vec3 f = glm::normalize(dir);
  const float yaw = std::atan2(f.x, f.z);
  // A positive turn about x tips +z downward, so an upward direction needs a negative pitch.
  const float pitch = -std::asin(glm::clamp(f.y, -1.0f, 1.0f));
  return glm::angleAxis(yaw, Vec3(0, 1, 0)) * glm::angleAxis(pitch, Vec3(1, 0, 0));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  // q and -q are the same rotation; the absolute value measures the shorter way.
  const float cosHalf = std::abs(glm::dot(from, to));
  const float angle = glm::degrees(2.0f * std::acos(glm::clamp(cosHalf, 0.0f, 1.0f)));
  if (angle <= maxDegrees || angle < 1e-4f) return to;
  // At 90 degrees apart, a limit of 9 gives a share of 0.1.
  return glm::slerp(from, to, maxDegrees / angle);
}

std::string ShortText(float v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace yw
