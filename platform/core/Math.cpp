/*
 * Converts between Euler angles in degrees and quaternions, and steps or aims vectors. Both
 * conversions rest on the same order, Y * X * Z, and must change together.
 */
#include "platform/core/Math.h"

#include <cmath>

namespace yw {

namespace {
float Wrap360(float deg) {
  float w = std::fmod(deg, 360.0f);
  // fmod keeps the sign: -450 gives -90, which becomes 270 here.
  if (w < 0) w += 360.0f;
  // fmod of a tiny negative can round to exactly 360.
  if (w >= 360.0f) w = 0.0f;
  return w;
}
}  // namespace

Quat QuatFromEuler(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

Vec3 EulerFromQuat(const Quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m = Ry * Rx * Rz; glm is column-major: m[col][row].
  const float sx = -m[2][1];
  float x, y, z;
  // Near 90 degrees of pitch cos(x) nears 0, and with it both arguments of each atan2 below, so y
  // and z can't be told apart.
  if (std::fabs(sx) < 0.9999999f) {
    x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: looking straight up or down; fold Z into Y.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    // Only a combination of y and z survives here: x = 90, y = 50, z = 20 comes back as y = 30, z
    // = 0, the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vec3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep) {
  const Vec3 d = to - from;
  const float len = glm::length(d);
  if (len <= maxStep || len == 0.0f) return to;
  return from + d / len * maxStep;
}

float MoveTowards(float from, float to, float maxStep) {
  if (std::fabs(to - from) <= maxStep) return to;
  return from + (to > from ? maxStep : -maxStep);
}

Vec2 YawPitchToward(const Vec3& dir) {
  // atan2 needs no unit vector and no division: straight up has flat = 0 and gives pitch -90.
  const float flat = std::sqrt(dir.x * dir.x + dir.z * dir.z);
  const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
  const float pitch = glm::degrees(std::atan2(-dir.y, flat));
  return Vec2(yaw, pitch);
}

}  // namespace yw
