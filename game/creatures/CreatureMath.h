#pragma once
// Small geometry the creatures share.
#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace yw {

// A random point inside the unit sphere (uniform).
Vec3 InsideUnitSphere(Random& random);
// The vector scaled to length 1, or zero when it is too short to have a direction.
Vec3 SafeNormalize(const Vec3& v);
// The rotation that looks along `dir` with +Y up (identity for a zero or vertical dir).
Quat LookRotation(const Vec3& dir);
// Turns `from` toward `to` by at most maxDegrees.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
// Floats as short text ("0.5", "2", "0.333").
std::string ShortText(float v);

}  // namespace yw
