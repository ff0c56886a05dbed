#include "engine/core/Random.h"

#include "engine/core/ServiceRegistry.h"

namespace engine {

int RandomSource::Range(int a, int b) {
    if (b <= a) return a;
    std::uniform_int_distribution<int> d(a, b - 1);
    return d(gen_);
}

float RandomSource::Range(float a, float b) {
    if (b < a) std::swap(a, b);
    // 24 random bits give every float step in [0, 1] including both ends
    float t = static_cast<float>(gen_() >> 8) / static_cast<float>((1u << 24) - 1);
    return a + (b - a) * t;
}

float RandomSource::Value() { return Range(0.0f, 1.0f); }

Vector3 RandomSource::InsideUnitSphere() {
    for (;;) {
        Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

namespace {
// The current engine's source: each engine draws its own sequence from its own seed.
struct EngineRandom {
    RandomSource source{static_cast<uint32_t>(std::random_device{}())};
};
}  // namespace

RandomSource& Random::Shared() { return ServiceRegistry::Current().Get<EngineRandom>().source; }
void Random::InitState(uint32_t seed) { Shared().Seed(seed); }
int Random::Range(int a, int b) { return Shared().Range(a, b); }
float Random::Range(float a, float b) { return Shared().Range(a, b); }
float Random::Value() { return Shared().Value(); }
Vector3 Random::InsideUnitSphere() { return Shared().InsideUnitSphere(); }

}  // namespace engine
