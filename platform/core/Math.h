#pragma once
// Maths types of the engine layer: vectors, rotations, colours, and the Euler
// convention the game uses (degrees, applied Z, then X, then Y).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace yw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// Rotation from Euler angles in degrees: Z first, then X, then Y.
Quat QuatFromEuler(const Vec3& degrees);
// Euler angles in degrees, each in [0, 360), such that QuatFromEuler gives q back.
Vec3 EulerFromQuat(const Quat& q);

// Moves `from` toward `to` by at most `maxStep` units; reaches `to` exactly.
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxStep);
float MoveTowards(float from, float to, float maxStep);

// Forward (+Z), up (+Y) and right (+X) axes of a rotation.
inline Vec3 Forward(const Quat& q) {
  return q * Vec3(0, 0, 1);
}
inline Vec3 Up(const Quat& q) {
  return q * Vec3(0, 1, 0);
}
inline Vec3 Right(const Quat& q) {
  return q * Vec3(1, 0, 0);
}

// Yaw and pitch (degrees) that look along `dir`: pitch positive looks down.
Vec2 YawPitchToward(const Vec3& dir);

}  // namespace yw
