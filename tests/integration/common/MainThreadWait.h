#pragma once
// Waiting on this (the test's main) thread for what the client library delivers through the
// main-thread queue.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/core/MainThreadQueue.h"

namespace golf::test {

// Longer than a backend call's own time-out and one resend (engine/backend/BackendClient.h), so
// that a slow machine's call ends in its reply or its error, never in a test's impatience.
constexpr double kReplySeconds = 30;

// Drains the queue until `done` holds or `seconds` of wall time have passed; whether it held.
inline bool DrainUntil(const std::function<bool()>& done, double seconds = kReplySeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        engine::MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace golf::test
