/*
 * Answers the UTC time from the system clock, from a chosen start plus elapsed steady time, or as
 * a fixed value, as g_mode selects.
 */
#include "engine/platform/UtcClock.h"

#include <atomic>
#include <chrono>

namespace engine {

namespace {
enum class Mode { System, Started, Fixed };
std::atomic<Mode> g_mode{Mode::System};
std::atomic<int64_t> g_base{0};
std::atomic<int64_t> g_steadyBase{0};

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

int64_t UtcClock::NowMs() {
    switch (g_mode.load()) {
        case Mode::Fixed: return g_base.load();
        // After StartAt(1000) at steady time 500, a call at steady time 750 gives 1000 + 250 =
        // 1250. Changes to the system clock have no effect here.
        case Mode::Started: return g_base.load() + (SteadyMs() - g_steadyBase.load());
        default:
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
    }
}

void UtcClock::StartAt(int64_t utcMs) {
    g_base = utcMs;
    g_steadyBase = SteadyMs();
    g_mode = Mode::Started;
}

void UtcClock::Fix(int64_t utcMs) {
    g_base = utcMs;
    g_mode = Mode::Fixed;
}

void UtcClock::Release() { g_mode = Mode::System; }

}  // namespace engine
