#pragma once
// Work posted from engine worker threads (HTTP, sockets) to run on the main thread.
// The engine drains it once per frame, before input; nothing else runs a posted task.
#include <functional>

namespace engine {

class MainThreadQueue {
public:
    static void Post(std::function<void()> task);  // thread-safe
    static size_t Drain();                         // main thread only; returns tasks run
    static size_t Pending();
    static void Clear();
};

}  // namespace engine
