/*
 * Draws every result from the one generator, so it depends on the seed and on the draws before it;
 * an empty range draws nothing.
 */
#include "platform/core/Random.h"

#include <cstdio>

namespace yw {

float Random::Range(float min, float max) {
  if (max <= min) return min;
  return std::uniform_real_distribution<float>(min, max)(gen_);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // This distribution includes both ends: Range(0, 3) gives 0, 1 or 2.
  return std::uniform_int_distribution<int>(min, max - 1)(gen_);
}

std::string Random::Identifier() {
  char buf[33];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(gen_()),
                static_cast<unsigned long long>(gen_()));
  return buf;
}

}  // namespace yw
