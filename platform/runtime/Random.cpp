/*
 * Draws numbers and directions from one engine whose state moves on with each draw, so the order
 * of calls decides the results.
 */
#include "platform/runtime/Random.h"

#include <cmath>

namespace eng {

Random& Random::Global() {
    static Random r;
    return r;
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<double> d(min, max);
    return static_cast<float>(d(engine_));
}

int Random::RangeInt(int min, int maxExclusive) {
    // An empty or one-value range returns min without a draw: (3, 4) gives 3.
    if (maxExclusive <= min + 1) return min;
    std::uniform_int_distribution<int> d(min, maxExclusive - 1);
    return d(engine_);
}

vec3 Random::UnitVector() {
    // Uniform height and angle give a uniform point on the sphere.
    float z = Range(-1.0f, 1.0f);
    float a = Range(0.0f, 2 * kPi);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

} // namespace eng
