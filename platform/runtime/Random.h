#pragma once
// The game's one seedable random generator, so a run repeats exactly for a given --seed.
#include <cstdint>
#include <random>

#include "platform/runtime/Math.h"

namespace eng {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : engine_(seed) {}
    static Random& Global();
    void Seed(uint64_t seed) { engine_.seed(seed); }
    // Uniform in [min, max].
    float Range(float min, float max);
    // Uniform integer in [min, max).
    int RangeInt(int min, int maxExclusive);
    // Uniform on the unit sphere.
    vec3 UnitVector();

  private:
    std::mt19937_64 engine_;
};

} // namespace eng
