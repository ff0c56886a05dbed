#pragma once
// Work posted from engine worker threads (HTTP, sockets) to run on the main thread.
// Each engine has its own queue and drains it once per frame, before input; nothing else runs a
// posted task. A worker keeps the queue it was given on the main thread (`Current()`), so its
// answer reaches the engine that asked, whichever engine is current when the answer comes.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class TaskQueue {
public:
    void Post(std::function<void()> task);  // thread-safe; dropped once the queue is closed
    size_t Drain();                         // main thread only; returns tasks run
    size_t Pending() const;
    void Clear();
    // The owner ends: tasks waiting and posted later are dropped unrun.
    void Close();
    bool Closed() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
    bool closed_ = false;
};

class MainThreadQueue {
public:
    // The current engine's queue (the process's detached queue while no engine exists).
    // Main thread only; a worker keeps the handle and posts to it.
    static std::shared_ptr<TaskQueue> Current();

    // The same operations on the current engine's queue. Post is thread-safe: from a worker it
    // reaches the engine current at that moment, so workers should post to a kept handle.
    static void Post(std::function<void()> task);
    static size_t Drain();
    static size_t Pending();
    static void Clear();
};

}  // namespace engine
