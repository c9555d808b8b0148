#pragma once
// Seeded random numbers; one generator per engine so runs replay exactly.
#include <cstdint>
#include <random>
#include <string>

namespace yw {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.seed(seed); }
  // Float in [min, max].
  float Range(float min, float max);
  // Integer in [min, max) (max exclusive), or min when max <= min.
  int Range(int min, int max);
  float Value() { return Range(0.0f, 1.0f); }
  // A random identifier text (32 hex digits).
  std::string Identifier();

 private:
  std::mt19937_64 gen_;
};

}  // namespace yw
