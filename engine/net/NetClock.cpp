/*
 * Both functions return seconds; wall time counts from its first call, so NetTime's two sources
 * need not share a zero point.
 */
#include "engine/net/NetClock.h"

#include <chrono>

#include "engine/core/Engine.h"

namespace engine {

double NetWallTime() {
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

double NetTime() {
    if (Engine* e = Engine::Current()) return e->TimeSinceStart();
    return NetWallTime();
}

}  // namespace engine
