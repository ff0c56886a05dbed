#pragma once
// Seedable random numbers. `Random` is the current engine's stream; `RandomSource` a private one.
#include <cstdint>
#include <random>

#include "engine/math/Vector.h"

namespace engine {

class RandomSource {
public:
    explicit RandomSource(uint32_t seed = 5489u) : gen_(seed) {}
    void Seed(uint32_t seed) { gen_.seed(seed); }
    int Range(int minInclusive, int maxExclusive);        // [a, b); a when b <= a
    float Range(float minInclusive, float maxInclusive);  // [a, b]
    float Value();                                        // [0, 1]
    Vector3 InsideUnitSphere();

private:
    std::mt19937 gen_;
};

class Random {
public:
    static void InitState(uint32_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value();
    static Vector3 InsideUnitSphere();
    static RandomSource& Shared();
};

}  // namespace engine
