#pragma once
// The wall clock in UTC, as milliseconds since 1970-01-01T00:00:00Z. A run may start it at a
// given instant (it then advances with the machine's steady clock); tests may fix it.
#include <cstdint>

namespace engine {

class UtcClock {
public:
    static int64_t NowMs();
    // From now on the clock reads `utcMs` and advances with real time.
    static void StartAt(int64_t utcMs);
    // The clock reads exactly `utcMs` until changed (tests).
    static void Fix(int64_t utcMs);
    // Back to the system clock.
    static void Release();
};

}  // namespace engine
