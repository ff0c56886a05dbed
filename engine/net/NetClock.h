#pragma once
// The layer's clock in seconds: the engine's time when a frame loop runs (so simulated runs
// stay consistent), else a monotonic clock.
namespace engine {
double NetTime();
// Monotonic wall time, for request time-outs that must pass even in simulated runs.
double NetWallTime();
}  // namespace engine
